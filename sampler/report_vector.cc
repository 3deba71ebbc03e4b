#include "sampler/report_vector.h"

void BuildReportVector(const EquationLayout& l, const std::vector<double>& b, std::vector<double>& report) {
  report[1] = b[1];
  std::int32_t from = 1;  // position in b just before the effect's first column
  std::int32_t to = 1;    // position in report just before the effect's first level
  for (std::int32_t i = 1; i <= l.nfix; ++i) {
    const std::int32_t columns = l.levelColumns[i];
    double sum = 0.0;
    for (std::int32_t m = 1; m <= columns; ++m) {
      report[to + m] = b[from + m];
      sum = sum + b[from + m];
    }
    report[to + columns + 1] = -sum;
    from += columns;
    to += columns + 1;
  }
  for (std::int32_t k = 1; k <= l.ncov; ++k) report[l.nrep - l.ncov + k] = b[l.nfixcol - l.ncov + k];
}
