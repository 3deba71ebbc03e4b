#pragma once
// The readable summary printed on standard output.
#include <ostream>

#include "summary_report.h"

namespace summary {

void write_text_table(const SummaryReport& report, std::ostream& out);

}  // namespace summary
