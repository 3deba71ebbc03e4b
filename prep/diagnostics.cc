/*
 * Records problems found during preparation in maps keyed by kind, separately for errors and
 * warnings. AddTo counts every report of a kind but keeps only the first `messagesPerKind` texts.
 * DropRecord also keeps the full dropped line for the CSV, and it reports the drop as a warning.
 * FormatDiagnostics prints errors before warnings, kinds in alphabetical map order, with a closing
 * count for any messages not kept.
 */
#include "diagnostics.h"

#include "formats/csv_fields.h"
#include "io/file_error.h"
#include "io/short_value.h"

namespace prep {
namespace {

void AddTo(std::map<std::string, Diagnostics::KindLog>& logs, std::size_t cap, const std::string& kind,
           std::string message) {
  // `operator[]` creates the kind's log on first use, so a kind appears in the map only once
  // something of it was added.
  auto& log = logs[kind];
  ++log.count;
  // The count always rises even when the message is not kept; with a cap of 0 only counts remain.
  if (log.messages.size() < cap) log.messages.push_back(std::move(message));
}

std::size_t CountIn(const std::map<std::string, Diagnostics::KindLog>& logs, const std::string& kind) {
  auto it = logs.find(kind);
  return it == logs.end() ? 0 : it->second.count;
}

void FormatLogs(const std::map<std::string, Diagnostics::KindLog>& logs, const char* prefix, std::string& out) {
  for (const auto& [kind, log] : logs) {
    for (const auto& message : log.messages) {
      out += prefix;
      out += message;
      out += '\n';
    }
    // With 25 reports and 20 kept, this adds "... and 5 more of this kind (KIND)".
    if (log.count > log.messages.size()) {
      out += prefix;
      out += "... and " + std::to_string(log.count - log.messages.size()) + " more of this kind (" + kind + ")\n";
    }
  }
}

}  // namespace

void AddError(Diagnostics& diag, const std::string& kind, std::string message) {
  AddTo(diag.errors, diag.messagesPerKind, kind, std::move(message));
}

void AddWarning(Diagnostics& diag, const std::string& kind, std::string message) {
  AddTo(diag.warnings, diag.messagesPerKind, kind, std::move(message));
}

void DropRecord(Diagnostics& diag, const std::string& kind, DroppedRecord record) {
  // The animal part is left out when the id is empty, so a line without an id reads "FILE line N:
  // REASON, record dropped".
  AddWarning(diag, kind,
             FileLine(record.file, record.line) + (record.id.empty() ? "" : "animal " + ShortValue(record.id) + ", ") +
                 record.reason + ", record dropped");
  diag.dropped.push_back(std::move(record));
}

// True as soon as any error of any kind was added, since only AddError puts entries into `errors`.
bool HasErrors(const Diagnostics& diag) { return !diag.errors.empty(); }

std::size_t WarningCount(const Diagnostics& diag, const std::string& kind) { return CountIn(diag.warnings, kind); }

std::size_t ErrorCount(const Diagnostics& diag, const std::string& kind) { return CountIn(diag.errors, kind); }

std::string FormatDiagnostics(const Diagnostics& diag) {
  std::string out;
  FormatLogs(diag.errors, "error: ", out);
  FormatLogs(diag.warnings, "warning: ", out);
  return out;
}

}  // namespace prep

namespace prep {

// The header row is always written, so with nothing dropped the CSV has the header alone.
std::string FormatDroppedRecords(const Diagnostics& diag) {
  std::string out = "file,line,id,reason\n";
  for (const DroppedRecord& record : diag.dropped) {
    AppendCsvField(out, record.file);
    out += ',' + std::to_string(record.line) + ',';
    AppendCsvField(out, record.id);
    out += ',';
    AppendCsvField(out, record.reason);
    out += '\n';
  }
  return out;
}

}  // namespace prep
