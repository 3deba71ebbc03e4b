#pragma once
// Which parameters are not yet to be trusted, why, and what to do about it,
// in words for the top of the report and the end of the text table.
//
// The verdict rests on the effective sample sizes of the bulk and the tails
// and on R-hat (Vehtari et al. 2021). Geweke's z is tested for every
// parameter in every chain, so with 20 parameters and 4 chains about four of
// 80 well-mixed ones pass |z| > 2 by chance; a z counts only when it stays
// significant after Holm's (1979) step-down correction for all the z tested,
// at a family-wise 5 %. The levels of a fixed effect are judged one by one
// but summed up in one line per effect.
#include <string>
#include <vector>

#include "summary_report.h"

namespace summary {

// The thresholds of Vehtari et al. (2021) for ESS and R-hat.
constexpr double kTrustedEss = 400.0;
constexpr double kTrustedRhat = 1.01;
// The family-wise error rate of the Geweke tests together.
constexpr double kGewekeFamilyLevel = 0.05;

struct Concern {
  std::string parameter;             // a parameter, or "effect 2 (ef2lev1..ef2lev200)"
  bool plotted = false;              // a variance component or genetic parameter
  std::vector<std::string> reasons;  // e.g. "ESS bulk 28 (below 400)"
};

struct TrustVerdict {
  // Per row of the report (the CSV's full list): why it is not yet to be
  // trusted, empty when it is.
  std::vector<std::vector<std::string>> rowReasons;
  std::vector<bool> gewekeFlagged;  // per row: a z that survives the correction
  std::size_t gewekeTests = 0;      // the z tested: parameters x chains with a z
  std::vector<Concern> concerns;    // report order; one per effect for the levels
  std::vector<std::string> advice;  // what to do, strongest lever first
  std::string publish;              // for results to publish, when the run can do better
};

TrustVerdict JudgeTrust(const SummaryReport& report);

// The rule of the Geweke flags, for the notes of the table and the report.
std::string GewekeRuleText(std::size_t tests);

}  // namespace summary
