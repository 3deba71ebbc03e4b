// Collects the problems found while preparing the inputs: errors stop the
// preparation, warnings are reported and the run goes on. Each kind of
// problem is counted in full but only its first few messages are kept, so
// that a file with a million faulty lines still gives a readable report.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace prep {

struct Diagnostics {
  struct KindLog {
    std::size_t count = 0;
    std::vector<std::string> messages;  // the first `messages_per_kind` ones
  };
  std::size_t messages_per_kind = 20;
  std::map<std::string, KindLog> errors;    // by kind, e.g. "cycle"
  std::map<std::string, KindLog> warnings;  // by kind, e.g. "duplicate"
};

void add_error(Diagnostics& diag, const std::string& kind, std::string message);
void add_warning(Diagnostics& diag, const std::string& kind, std::string message);
bool has_errors(const Diagnostics& diag);
std::size_t warning_count(const Diagnostics& diag, const std::string& kind);
std::size_t error_count(const Diagnostics& diag, const std::string& kind);

// All kept messages, errors first, with "... and N more" lines where cut.
std::string format_diagnostics(const Diagnostics& diag);

}  // namespace prep
