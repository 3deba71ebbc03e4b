/*
 * Formats the fixed-width rows of the results file and the console line of each cycle.
 * ResultsRowLength gives the length of a ResultsRow from the counts alone.
 */
#include "report/results_file.h"

#include <cmath>

#include "formats/results_layout.h"
#include "io/number_format.h"

std::string ResultsRow(std::int64_t sample, const VarianceComponents& vc, const std::vector<double>& report) {
  std::string row;
  row.reserve(kIterWidth + kValueWidth * (4 + vc.vef.size() + report.size()));
  AppendWhole(row, sample, kIterWidth);
  AppendFixed(row, vc.ve, kValueWidth, kValueDecimals);
  AppendFixed(row, std::sqrt(vc.ve), kValueWidth, kValueDecimals);
  AppendFixed(row, vc.va, kValueWidth, kValueDecimals);
  AppendFixed(row, vc.vpe, kValueWidth, kValueDecimals);
  for (const double v : vc.vef) AppendFixed(row, v, kValueWidth, kValueDecimals);
  // The report vector is indexed from 1, so element 0 is left out and nrep values follow. This is
  // why ResultsRowLength adds nrep rather than nrep plus one.
  for (std::size_t n = 1; n < report.size(); ++n) AppendFixed(row, report[n], kValueWidth, kValueDecimals);
  return row;
}

std::size_t ResultsRowLength(std::int32_t nrep, std::size_t randomEffects) {
  return kIterWidth + kValueWidth * (4 + randomEffects + std::size_t(nrep));
}

std::string CycleLine(std::int64_t cycle, const VarianceComponents& vc) {
  std::string line;
  AppendWhole(line, cycle, 8);
  AppendFixed(line, vc.ve, 12, 4);
  AppendFixed(line, vc.va, 12, 4);
  AppendFixed(line, vc.vpe, 12, 4);
  for (const double v : vc.vef) AppendFixed(line, v, 12, 4);
  return line;
}
