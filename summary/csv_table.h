#pragma once
// The same figures as the text table, as CSV for R or a spreadsheet:
// one header row, one row per parameter, NA for a figure that is not
// available (read.csv turns it into NA).
#include <string>

#include "summary_report.h"

namespace summary {

std::string FormatCsv(const SummaryReport& report);

}  // namespace summary
