#pragma once
// Reading back "Solutions.txt" (written by report/solutions_file): the
// header "position kind effect level animal mean sd reliability", then one
// row per equation; NA where a figure is not available. A run with several
// traits (repgibbs --traits T) writes "mean_t sd_t reliability_t" for every
// trait t = 1 .. T instead.
#include <string>
#include <vector>

struct SolutionEstimate {
  double mean = 0.0;
  double sd = 0.0;           // NaN for NA
  double reliability = 0.0;  // NaN for NA
};

struct SolutionRow {
  long position = 0;
  std::string kind;  // mean, level, random, covariate, additive or permanent
  long effect = 0, level = 0, animal = 0;
  // The estimate of the only trait, or of trait 1 of several.
  double mean = 0.0;
  double sd = 0.0;                            // NaN for NA
  double reliability = 0.0;                   // NaN for NA
  int traits = 0;                             // T of a run with --traits T, 0 without
  std::vector<SolutionEstimate> laterTraits;  // traits 2 .. T
  long line = 0;                              // its line in the file
  // When asked for: the estimates as written, mean sd reliability of each
  // trait in turn, for a program that passes them on unchanged.
  std::vector<std::string> texts;
};

// Trait t (0-based) of a row: read and set.
inline SolutionEstimate EstimateOf(const SolutionRow& row, int t) {
  return t == 0 ? SolutionEstimate{row.mean, row.sd, row.reliability} : row.laterTraits[std::size_t(t - 1)];
}
inline void SetEstimate(SolutionRow& row, int t, const SolutionEstimate& e) {
  if (t > 0) {
    row.laterTraits[std::size_t(t - 1)] = e;
    return;
  }
  row.mean = e.mean;
  row.sd = e.sd;
  row.reliability = e.reliability;
}

// Throw UserError with "path:line: field: what was expected" when the file
// cannot be read or a row does not have the layout above.
// With `keepTexts`, every row keeps its estimates' texts.
std::vector<SolutionRow> ReadSolutionRows(const std::string& path, bool keepTexts = false);
std::vector<SolutionRow> ParseSolutionRows(const std::string& text, const std::string& path, bool keepTexts = false);
