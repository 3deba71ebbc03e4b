#include "report/results_file.h"

#include <cmath>

#include "io/number_format.h"

std::string ResultsRow(std::int64_t sample, const VarianceComponents& vc, const std::vector<double>& report) {
  std::string row;
  row.reserve(8 + 12 * (4 + report.size()));
  AppendWhole(row, sample, 8);
  AppendFixed(row, vc.ve, 12, 4);
  AppendFixed(row, std::sqrt(vc.ve), 12, 4);
  AppendFixed(row, vc.va, 12, 4);
  AppendFixed(row, vc.vpe, 12, 4);
  for (std::size_t n = 1; n < report.size(); ++n) AppendFixed(row, report[n], 12, 4);
  return row;
}

std::string CycleLine(std::int64_t cycle, const VarianceComponents& vc) {
  std::string line;
  AppendWhole(line, cycle, 8);
  AppendFixed(line, vc.ve, 12, 4);
  AppendFixed(line, vc.va, 12, 4);
  AppendFixed(line, vc.vpe, 12, 4);
  return line;
}
