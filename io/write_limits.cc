#include "io/write_limits.h"

#include <csignal>

// With SIGXFSZ ignored, a write past the file size limit fails with an error instead of ending the
// process.
void FailWritesPastTheFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }
