#pragma once
// Paths of the wrong kind, told the same way by every program: an input that
// is a directory (reading it would report an empty file or fail on its
// size), and an output that would overwrite one of the inputs.
#include <string>

// " is a directory", or "" when `path` is not one (a missing file is left
// to the caller's open, which names it).
std::string DirectoryProblem(const std::string& path);

// Whether `a` and `b` name the same file: the same existing file (through
// links or other spellings), or the same path when neither exists.
bool SameFile(const std::string& a, const std::string& b);
