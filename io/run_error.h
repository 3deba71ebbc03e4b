#pragma once
// The one way a stage reports a failure that stops the run. Readers and
// checks throw it with a message a user can act on (file, line, record,
// field, what was expected); only the run driver catches it, prints it and
// ends the run with a non-zero exit status.
#include <stdexcept>
#include <string>

struct RunError : std::runtime_error {
  explicit RunError(const std::string& message) : std::runtime_error(message) {}
};

// An internal invariant failed: a state that validated input cannot reach.
[[noreturn]] void InternalError(const std::string& what);
