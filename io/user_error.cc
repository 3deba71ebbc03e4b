#include "io/user_error.h"

// Throws UserError, marking the message as internal and asking the user to report it.
void InternalError(const std::string& what) {
  throw UserError("internal error: " + what + " (please report this with your input files)");
}
