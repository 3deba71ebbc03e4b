/*
 * Formats the "path:line: " and "path: " prefixes of file errors and the message for an input that
 * did not open.
 */
#include "io/file_error.h"

#include <cerrno>
#include <cstring>

#include "io/input_paths.h"

std::string FileLine(const std::string& path, std::int64_t line) {
  std::string prefix = path;
  prefix += ':';
  prefix += std::to_string(line);
  prefix += ": ";
  return prefix;
}

std::string FileOnly(const std::string& path) {
  std::string prefix = path;
  prefix += ": ";
  return prefix;
}

std::string CannotOpen(const std::string& path) {
  // Saved first, because DirectoryProblem may make calls that change errno before strerror reads
  // it.
  const int reason = errno;
  if (!DirectoryProblem(path).empty()) return FileOnly(path) + "is a directory, not a file";
  return FileOnly(path) + "cannot open the file (" + std::strerror(reason) + ")";
}
