#pragma once
// Which parameters are not yet to be trusted, why, and what to do about it,
// in words for the top of the report and the end of the text table.
#include <string>
#include <vector>

#include "summary_report.h"

namespace summary {

// The thresholds of Vehtari et al. (2021) for ESS and R-hat; |z| > 2 for
// Geweke's test is a two-sided 5 % test.
constexpr double kTrustedEss = 400.0;
constexpr double kTrustedRhat = 1.01;
constexpr double kTrustedGewekeZ = 2.0;

struct Concern {
  std::string parameter;
  bool plotted = false;              // a variance component or genetic parameter
  std::vector<std::string> reasons;  // e.g. "ESS bulk 28 (below 400)"
};

struct TrustVerdict {
  std::vector<Concern> concerns;    // report order
  std::vector<std::string> advice;  // what to do, one sentence per kind of concern
};

TrustVerdict JudgeTrust(const SummaryReport& report);

}  // namespace summary
