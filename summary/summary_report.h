#pragma once
// The whole posterior analysis of a set of chains: what the text table, the
// CSV file and the HTML report are written from.
#include <string>
#include <vector>

#include "draw_set.h"
#include "parameter_summary.h"

namespace repgibbs::summary {

struct SummaryReport {
  DrawSet draws;
  std::vector<ParameterSummary> rows;  // same order as draws.parameters
  std::vector<std::string> notes;      // run-wide, then per parameter
};

// Reads the Results files (one per chain) and summarises them. Throws
// InputError for a missing or malformed file or chains that do not match.
SummaryReport build_summary_report(const std::vector<std::string>& result_files,
                                   const DrawSelection& selection);

// Summarises the parameters on up to kMaxSummaryThreads threads (a long
// chain's parameters each hold some 100 MB of working arrays).
constexpr std::size_t kMaxSummaryThreads = 8;
SummaryReport summarise_draws(DrawSet draws);

}  // namespace repgibbs::summary
