#pragma once
// A self-contained HTML report: trace and density plots of the variances
// and genetic parameters, then the full table, all inline (CSS and SVG).
#include <string>

#include "summary_report.h"

namespace summary {

std::string RenderHtmlReport(const SummaryReport& report);

}  // namespace summary
