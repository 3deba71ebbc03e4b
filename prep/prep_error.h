// The error that stops a preparation: its text is a complete message for
// the user (file, line, what was found and what was expected).
#pragma once

#include <stdexcept>
#include <string>

namespace prep {

struct PrepError : std::runtime_error {
  explicit PrepError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace prep
