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

// A line of a table that the preparation leaves out, for dropped_records.csv.
struct DroppedRecord {
  std::string file;
  std::size_t line = 0;
  std::string id;      // the animal; empty when it is missing
  std::string reason;  // e.g. "trait milk_kg is missing"
};

struct Diagnostics {
  struct KindLog {
    std::size_t count = 0;
    std::vector<std::string> messages;  // the first `messagesPerKind` ones
  };
  std::size_t messagesPerKind = 20;
  std::map<std::string, KindLog> errors;    // by kind, e.g. "cycle"
  std::map<std::string, KindLog> warnings;  // by kind, e.g. "duplicate"
  std::vector<DroppedRecord> dropped;       // every one, not only the first few
};

void AddError(Diagnostics& diag, const std::string& kind, std::string message);
void AddWarning(Diagnostics& diag, const std::string& kind, std::string message);
// Keeps the dropped line for dropped_records.csv and warns about it:
// "FILE line N: animal ID, REASON, record dropped".
void DropRecord(Diagnostics& diag, const std::string& kind, DroppedRecord record);
bool HasErrors(const Diagnostics& diag);
std::size_t WarningCount(const Diagnostics& diag, const std::string& kind);
std::size_t ErrorCount(const Diagnostics& diag, const std::string& kind);

// All kept messages, errors first, with "... and N more" lines where cut.
std::string FormatDiagnostics(const Diagnostics& diag);

// dropped_records.csv: "file,line,id,reason", one row per dropped line.
std::string FormatDroppedRecords(const Diagnostics& diag);

}  // namespace prep
