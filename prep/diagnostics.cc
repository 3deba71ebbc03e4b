#include "diagnostics.h"

#include "csv_text.h"
#include "io/file_error.h"

namespace prep {
namespace {

void add_to(std::map<std::string, Diagnostics::KindLog>& logs, std::size_t cap,
            const std::string& kind, std::string message) {
  auto& log = logs[kind];
  ++log.count;
  if (log.messages.size() < cap) log.messages.push_back(std::move(message));
}

std::size_t count_in(const std::map<std::string, Diagnostics::KindLog>& logs,
                     const std::string& kind) {
  auto it = logs.find(kind);
  return it == logs.end() ? 0 : it->second.count;
}

void format_logs(const std::map<std::string, Diagnostics::KindLog>& logs,
                 const char* prefix, std::string& out) {
  for (const auto& [kind, log] : logs) {
    for (const auto& message : log.messages) {
      out += prefix;
      out += message;
      out += '\n';
    }
    if (log.count > log.messages.size()) {
      out += prefix;
      out += "... and " + std::to_string(log.count - log.messages.size()) +
             " more of this kind (" + kind + ")\n";
    }
  }
}

}  // namespace

void add_error(Diagnostics& diag, const std::string& kind, std::string message) {
  add_to(diag.errors, diag.messages_per_kind, kind, std::move(message));
}

void add_warning(Diagnostics& diag, const std::string& kind, std::string message) {
  add_to(diag.warnings, diag.messages_per_kind, kind, std::move(message));
}

void drop_record(Diagnostics& diag, const std::string& kind, DroppedRecord record) {
  add_warning(diag, kind,
              FileLine(record.file, record.line) +
                  (record.id.empty() ? "" : "animal " + record.id + ", ") + record.reason + ", record dropped");
  diag.dropped.push_back(std::move(record));
}

bool has_errors(const Diagnostics& diag) { return !diag.errors.empty(); }

std::size_t warning_count(const Diagnostics& diag, const std::string& kind) {
  return count_in(diag.warnings, kind);
}

std::size_t error_count(const Diagnostics& diag, const std::string& kind) {
  return count_in(diag.errors, kind);
}

std::string format_diagnostics(const Diagnostics& diag) {
  std::string out;
  format_logs(diag.errors, "error: ", out);
  format_logs(diag.warnings, "warning: ", out);
  return out;
}

}  // namespace prep

namespace prep {

std::string format_dropped_records(const Diagnostics& diag) {
  std::string out = "file,line,id,reason\n";
  for (const DroppedRecord& record : diag.dropped) {
    append_csv_field(out, record.file);
    out += ',' + std::to_string(record.line) + ',';
    append_csv_field(out, record.id);
    out += ',';
    append_csv_field(out, record.reason);
    out += '\n';
  }
  return out;
}

}  // namespace prep
