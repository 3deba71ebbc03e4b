#pragma once
// The whole posterior analysis of a set of chains: what the text table, the
// CSV file and the HTML report are written from.
#include <string>
#include <vector>

#include "breeding_values.h"
#include "draw_set.h"
#include "parameter_summary.h"

namespace summary {

// The run's own chain settings, in sweeps, when the user gives them or the
// run record (run.json beside the first Results.txt) holds them: they turn
// saved-sample numbers into sweep numbers on the plots.
struct RunChainSettings {
  long burnIn = -1, lag = -1;  // -1: unknown
  std::string source;          // "command line" or the run.json read
};

// How the run sampled, from run.json beside the first Results.txt, so that
// the advice names only the levers the run has not pulled yet. Empty: unknown.
struct RunMethod {
  std::string sampler;   // single-site, joint or joint-expanded
  std::string deviates;  // approximate or exact
};

struct SummaryReport {
  DrawSet draws;
  RunChainSettings run;
  RunMethod method;
  BreedingValues breedingValues;       // empty source: no Solutions.txt given
  std::vector<ParameterSummary> rows;  // same order as draws.parameters
  std::vector<std::string> notes;      // run-wide, then per parameter
};

// Reads the Results files (one per chain) and summarises them. Throws
// UserError for a missing or malformed file or chains that do not match.
SummaryReport BuildSummaryReport(const std::vector<std::string>& resultFiles, const DrawSelection& selection);

// Summarises the parameters on up to kMaxSummaryThreads threads, as many as
// leave the working arrays (a thread's buffer of 1.5 times a parameter's
// draws, with the table of scores shared by all and what else a thread
// holds: kWorkingCopies per thread) within kWorkingShare of all the draws.
constexpr std::size_t kMaxSummaryThreads = 8;
constexpr double kWorkingCopies = 3.0;
constexpr double kWorkingShare = 0.15;
SummaryReport SummariseDraws(DrawSet draws);

}  // namespace summary
