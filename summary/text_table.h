#pragma once
// The readable summary printed on standard output.
#include <ostream>

#include "summary_report.h"

namespace summary {

void WriteTextTable(const SummaryReport& report, std::ostream& out);

}  // namespace summary
