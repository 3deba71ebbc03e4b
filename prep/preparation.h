// The whole preparation: read the breeder's tables, check them, renumber,
// and write the program's inputs, the maps and the report together.
#pragma once

#include <cstddef>
#include <string>

#include "diagnostics.h"
#include "prep_settings.h"

namespace prep {

struct PreparationResult {
  bool written = false;  // false when errors stopped it: nothing was written
  Diagnostics diagnostics;
  std::string report;  // counts, then the messages
  std::size_t ndata = 0;
  std::size_t nped = 0;
  std::size_t nanimdata = 0;
  std::size_t phantoms = 0;
};

inline constexpr const char* kReportFile = "prep_report.txt";
inline constexpr const char* kDroppedRecordsFile = "dropped_records.csv";

// Throws UserError for problems that stop it at once (unreadable file,
// unknown column); problems in the data are collected in the result.
PreparationResult PrepareInputs(const PrepSettings& settings);

}  // namespace prep
