#pragma once
// Reading one Results.txt written by repgibbs: a header line, then one row per
// saved sample in fixed columns (ITER in 8 characters, then fields of 12).
#include <cstddef>
#include <string>
#include <vector>

namespace repgibbs::summary {

struct ResultsFile {
  std::string path;
  // VE, RSD, VA, VPe, MEAN, then the effect-level and covariate labels.
  // Covariate labels are written without the blank ("cov1", "cov12").
  std::vector<std::string> column_names;
  // columns[j][row]; NaN marks a value printed as asterisks (too wide).
  std::vector<std::vector<double>> columns;
  // Line number (1-based) in the file of each row, for messages.
  std::vector<std::size_t> row_lines;
  // Things the reader skipped and the reader of the summary should know.
  std::vector<std::string> notes;
};

// Throws InputError naming the file, line and field when the file cannot be
// read or does not have the layout above.
ResultsFile read_results_file(const std::string& path);

// Same, from text already in memory; `path` is used in messages only.
ResultsFile parse_results_text(const std::string& text, const std::string& path);

}  // namespace repgibbs::summary
