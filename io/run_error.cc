/*
 * Throws RunError, marking the message as internal and asking the user to report it.
 */
#include "io/run_error.h"

void InternalError(const std::string& what) {
  throw RunError("internal error: " + what + " (please report this with your input files)");
}
