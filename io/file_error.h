#pragma once
// Errors in a file a program reads or writes, and the one way every program
// of the project names the place: "file:line: " before the message, or
// "file: " for the file as a whole.
#include <cstdint>
#include <stdexcept>
#include <string>

struct FileError : std::runtime_error {
  explicit FileError(const std::string& message) : std::runtime_error(message) {}
};

// "path:line: "
std::string FileLine(const std::string& path, std::int64_t line);

// "path: "
std::string FileOnly(const std::string& path);

// Why an input could not be opened, in the same words in every program:
// "path: is a directory, not a file" or "path: cannot open the file
// (No such file or directory)". Call it right after the failed open, while
// errno still holds the reason.
std::string CannotOpen(const std::string& path);
