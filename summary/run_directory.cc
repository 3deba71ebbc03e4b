/*
 * Turns command-line operands into result-file paths, expanding each run directory into its chain
 * 1 file followed by the other chain files found beside it.
 */
#include "run_directory.h"

#include <filesystem>

#include "formats/chain_files.h"
#include "io/user_error.h"

namespace summary {

std::vector<std::string> ExpandRunDirectories(const std::vector<std::string>& operands) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const std::string& operand : operands) {
    std::error_code error;
    // A failed directory check counts as "not a directory", leaving the operand as a file path for
    // later opening.
    if (!fs::is_directory(operand, error)) {
      files.push_back(operand);
      continue;
    }
    const fs::path first = fs::path(operand) / ChainFileName(kResultsStem, 1);
    if (!fs::exists(first, error)) {
      throw UserError(operand + ": a directory without " + ChainFileName(kResultsStem, 1) +
                       " (give a run's directory or its result files)");
    }
    files.push_back(first.string());
    for (const fs::path& chain : OtherChainFiles(operand, kResultsStem)) files.push_back(chain.string());
  }
  return files;
}

}  // namespace summary
