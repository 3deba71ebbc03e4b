#include "io/file_error.h"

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
