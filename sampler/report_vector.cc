#include "sampler/report_vector.h"

void BuildReportVector(const EquationLayout& l, const std::vector<double>& b, std::vector<double>& report) {
  const bool reference = l.fixedCoding == FixedCoding::kReference;
  double mean = b[1];
  std::int32_t from = 1;  // position in b just before the effect's first column
  std::int32_t to = 1;    // position in report just before the effect's first level
  for (std::int32_t i = 1; i <= l.nfix; ++i) {
    const std::int32_t columns = l.levelColumns[i];
    if (l.kind[i] == EffectKind::kRandom) {
      // A random effect's levels are reported as drawn, under either coding.
      for (std::int32_t m = 1; m <= columns; ++m) report[to + m] = b[from + m];
      from += columns;
      to += columns;
      continue;
    }
    double shift = 0.0;
    if (reference) {
      double levels = 0.0;
      for (std::int32_t m = 1; m <= columns; ++m) levels = levels + b[from + m];
      shift = levels / double(columns + 1);
      mean = mean + shift;
    }
    double sum = 0.0;
    for (std::int32_t m = 1; m <= columns; ++m) {
      const double level = reference ? b[from + m] - shift : b[from + m];
      report[to + m] = level;
      sum = sum + level;
    }
    report[to + columns + 1] = -sum;
    from += columns;
    to += columns + 1;
  }
  report[1] = mean;
  for (std::int32_t k = 1; k <= l.ncov; ++k) report[l.nrep - l.ncov + k] = b[l.nfixcol - l.ncov + k];
}

double ReportedFixedValue(const EquationLayout& l, const std::vector<double>& report, std::int32_t i) {
  if (i > l.nfixcol - l.ncov) return report[l.nrep - (l.nfixcol - i)];  // a covariate
  // Every fixed effect whose columns end before i has its last level before
  // i's value in the report (a random effect reports its columns only).
  std::int32_t lastLevelsBefore = 0;
  for (std::int32_t e = 1; e <= l.nfix && l.firstColumn[e] + l.levelColumns[e] <= i; ++e) {
    if (l.kind[e] == EffectKind::kFixed) ++lastLevelsBefore;
  }
  return report[i + lastLevelsBefore];
}
