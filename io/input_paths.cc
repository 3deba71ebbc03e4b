/*
 * Checks input paths for two problems: a directory given where a file is expected, and two paths
 * that name one file, compared first as existing files and otherwise as resolved paths.
 */
#include "io/input_paths.h"

#include <filesystem>
#include <system_error>

std::string DirectoryProblem(const std::string& path) {
  std::error_code error;
  // An error from the check, such as a missing file, counts as not a directory.
  return std::filesystem::is_directory(path, error) ? " is a directory, not a file" : "";
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  // Neither (or only one) exists: compare the paths as they would resolve.
  const auto resolved = [](const std::string& p) {
    std::error_code ignored;
    // The existing leading part of the path is resolved and the rest is normalised as text; errors
    // are ignored.
    return std::filesystem::weakly_canonical(std::filesystem::absolute(p, ignored), ignored);
  };
  return resolved(a) == resolved(b);
}
