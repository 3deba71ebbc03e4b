#pragma once
// Command-line options of repgibbs-summary.
#include <string>
#include <vector>

#include "draw_set.h"

namespace summary {

struct CommandLine {
  std::vector<std::string> result_files;  // one Results.txt per chain
  DrawSelection selection;
  std::string csv_path;   // empty: no CSV
  std::string html_path;  // empty: no HTML
  std::string draws_csv_path;  // empty: no table of the draws
  std::string solutions_path;  // empty: no breeding values in the report
  long run_burn_in = -1, run_lag = -1;  // the run's burn-in and lag in sweeps; -1: not given
  bool help = false;
  bool version = false;
};

// Throws InputError naming the offending argument.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

const char* UsageText();

}  // namespace summary
