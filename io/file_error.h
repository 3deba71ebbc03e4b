#pragma once
// The one way every program of the project names the place of an error in
// a file it reads or writes: "file:line: " before the message, or "file: "
// for the file as a whole. The error itself is a UserError.
#include <cstdint>
#include <string>

#include "io/user_error.h"

// "path:line: "
std::string FileLine(const std::string& path, std::int64_t line);

// "path: "
std::string FileOnly(const std::string& path);

// Why an input could not be opened, in the same words in every program:
// "path: is a directory, not a file" or "path: cannot open the file
// (No such file or directory)". Call it right after the failed open, while
// errno still holds the reason.
std::string CannotOpen(const std::string& path);
