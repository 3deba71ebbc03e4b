#pragma once
// Former name of UserError (io/user_error.h), kept only while branches begun
// before the one error type land; new code includes io/user_error.h.
#include "io/user_error.h"

namespace prep {
using PrepError = UserError;
}  // namespace prep
