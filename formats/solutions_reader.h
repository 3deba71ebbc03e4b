#pragma once
// Reading back "Solutions.txt" (written by report/solutions_file): the
// header "position kind effect level animal mean sd reliability", then one
// row per equation; NA where a figure is not available.
#include <string>
#include <vector>

struct SolutionRow {
  long position = 0;
  std::string kind;  // mean, level, covariate, additive or permanent
  long effect = 0, level = 0, animal = 0;
  double mean = 0.0;
  double sd = 0.0;           // NaN for NA
  double reliability = 0.0;  // NaN for NA
};

// False with "path:line: field: what was expected" in `*error` when the
// file cannot be read or a row does not have the layout above.
bool ReadSolutionRows(const std::string& path, std::vector<SolutionRow>* rows, std::string* error);
bool ParseSolutionRows(const std::string& text, const std::string& path, std::vector<SolutionRow>* rows,
                       std::string* error);
