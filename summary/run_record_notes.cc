/*
 * Collects notes from the run records that sit beside the result files. Each distinct record is
 * read once; it yields a note when its status is running or failed and another when chain files it
 * lists are absent from its folder, so a summary of partial or incomplete runs says so.
 */
#include "run_record_notes.h"

#include <filesystem>
#include <set>

#include "formats/run_record_reader.h"

namespace summary {

namespace {

std::string StatusNote(const std::string& record, const RunRecordInputs& run) {
  // Any status other than running or failed gives an empty note, which the caller drops.
  if (run.status == "running")
    return record +
           " says the run is \"running\": it has not finished, or was stopped (killed) before it could "
           "say so; its rows so far are summarised";
  if (run.status == "failed")
    return record + " says the run \"failed\"" + (run.error.empty() ? std::string() : ": " + run.error) +
           "; its rows up to the failure are summarised";
  return "";
}

// Chain files the record lists that are not in its folder: the summary
// would count fewer chains than the run had, numbered as it finds them.
std::string MissingChainsNote(const std::filesystem::path& record, const RunRecordInputs& run) {
  std::vector<std::string> missing;
  for (const RecordedChainOrigin& chain : run.chains) {
    std::error_code ignored;
    // A check that fails with an error counts the chain file as missing.
    if (!std::filesystem::exists(record.parent_path() / chain.results, ignored)) missing.push_back(chain.results);
  }
  if (missing.empty()) return "";
  std::string names;
  for (std::size_t k = 0; k < missing.size(); ++k)
    names += (k == 0 ? "" : k + 1 == missing.size() ? " and " : ", ") + missing[k];
  return record.string() + " lists " + std::to_string(run.chains.size()) + " chains, but " + names +
         (missing.size() == 1 ? " is" : " are") +
         " missing (removed or not written): the chains found are summarised and numbered in the order read, "
         "not by their file names";
}

}  // namespace

std::vector<std::string> RunRecordNotes(const std::vector<std::string>& resultFiles) {
  std::vector<std::string> notes;
  std::set<std::filesystem::path> seen;
  for (const std::string& file : resultFiles) {
    const std::filesystem::path record = RunRecordBeside(file);
    RunRecordInputs run;
    std::string path;
    // Several result files of one run share a record; the normalised-path set skips repeats, and a
    // record that is absent or cannot be read gives no notes and is not tried again.
    if (!seen.insert(record.lexically_normal()).second || !ReadRunRecordBeside(file, &run, &path)) continue;
    for (std::string note : {StatusNote(path, run), MissingChainsNote(record, run)})
      if (!note.empty()) notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace summary
