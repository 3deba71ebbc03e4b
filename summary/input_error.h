#pragma once
// Errors in the user's input or command line. The message is meant to be
// printed as is: it names the file, the line and the field at fault and what
// was expected there.
#include <stdexcept>

namespace summary {

struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace summary
