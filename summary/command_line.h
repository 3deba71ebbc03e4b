#pragma once
// Command-line options of repgibbs-summary.
#include <string>
#include <vector>

#include "draw_set.h"

namespace summary {

struct CommandLine {
  std::vector<std::string> resultFiles;  // one Results.txt per chain
  DrawSelection selection;
  std::string csvPath;               // empty: no CSV
  std::string htmlPath;              // empty: no HTML
  std::string drawsCsvPath;          // empty: no table of the draws
  std::string solutionsPath;         // empty: no breeding values in the report
  long runBurnIn = -1, runLag = -1;  // the run's burn-in and lag in sweeps; -1: not given
  bool help = false;
  bool version = false;
  std::vector<std::string> notes;  // about the command line, e.g. an old option name
};

// Throws UserError naming the offending argument.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace summary
