/*
 * Maps the file names a run folder may hold to what each one is to a run, and lists the entries of
 * a folder that have such a role. RunFolderFiles relies on RunFolderFileRole, which checks the
 * fixed names first and then the chain-numbered Results and Solutions names.
 */
#include "formats/run_folder.h"

#include <string_view>
#include <system_error>

#include "formats/atomic_file.h"
#include "formats/chain_files.h"
#include "formats/preparation_fingerprint.h"
#include "formats/preparation_maps.h"
#include "formats/run_record_reader.h"

// For example, directory "runs/a" and name "data.txt" give "runs/a/data.txt", while directory "."
// gives "data.txt".
std::string InRunFolder(const std::string& directory, const std::string& name) {
  return directory == "." ? name : directory + "/" + name;
}

std::string RunFolderFileRole(const std::string& name) {
  struct Named {
    std::string_view name;
    const char* role;
  };
  // This name is built at run time from two parts, so it lives in a local string that outlasts the
  // table whose string_view points into it.
  const std::string checkpointPartial = std::string(kCheckpointFileName) + kPartialSuffix;
  const Named named[] = {
      {kDataFileName, "an input of the run"},
      {kPedigreeFileName, "an input of the run"},
      {kTitleFileName, "the run's column titles"},
      {kAnswersFileName, "the run's answers"},
      {kRunRecordFileName, "the run record"},
      {kCheckpointFileName, "the run's checkpoint"},
      {checkpointPartial, "the run's checkpoint"},
      {kLockFileName, "the lock of a run at work"},
      {kFingerprintFileName, "a table of repgibbs-prep"},
      {kAnimalMapFileName, "a table of repgibbs-prep"},
      {kLevelMapFileName, "a table of repgibbs-prep"},
      {"dropped_records.csv", "a table of repgibbs-prep"},
      {"prep_report.txt", "a table of repgibbs-prep"},
      {"breeding_values.csv", "a table of repgibbs-prep"},
  };
  for (const Named& n : named)
    if (n.name == name) return n.role;
  // This matches chain 1's name, or any name for which ChainOfFileName gives a nonzero chain.
  if (name == ChainFileName(kResultsStem, 1) || ChainOfFileName(kResultsStem, name) != 0)
    return "the results of a chain";
  if (name == ChainFileName(kSolutionsStem, 1) || ChainOfFileName(kSolutionsStem, name) != 0)
    return "the solutions of a chain";
  return "";
}

std::vector<std::filesystem::path> RunFolderFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // An empty folder means the working directory. With the error_code, a folder that cannot be read
  // gives no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error))
    if (!RunFolderFileRole(entry.path().filename().string()).empty()) files.push_back(entry.path());
  return files;
}
