#include "run_record_notes.h"

#include <filesystem>
#include <set>

#include "formats/run_record_reader.h"

namespace summary {

namespace {

std::string StatusNote(const std::string& record, const RunRecordInputs& run) {
  if (run.status == "running")
    return record + " says the run is \"running\": it has not finished, or was stopped (killed) before it could "
                    "say so; its rows so far are summarised";
  if (run.status == "failed")
    return record + " says the run \"failed\"" + (run.error.empty() ? std::string() : ": " + run.error) +
           "; its rows up to the failure are summarised";
  return "";
}

}  // namespace

std::vector<std::string> RunRecordNotes(const std::vector<std::string>& resultFiles) {
  std::vector<std::string> notes;
  std::set<std::filesystem::path> seen;
  for (const std::string& file : resultFiles) {
    const std::filesystem::path record = std::filesystem::path(file).parent_path() / "run.json";
    std::error_code ignored;
    if (!seen.insert(record.lexically_normal()).second || !std::filesystem::is_regular_file(record, ignored)) continue;
    RunRecordInputs run;
    std::string error;
    if (!ReadRunRecordInputs(record.string(), &run, &error)) continue;
    if (std::string note = StatusNote(record.string(), run); !note.empty()) notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace summary
