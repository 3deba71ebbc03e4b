/*
 * Keeps for each equation position a running mean and sum of squared deviations over saved
 * samples, with index 0 unused. Under effect coding AddReportedSample defers to AddSample;
 * otherwise it records fixed positions as their effect-coded values from the report.
 */
#include "sampler/solution_moments.h"

#include "sampler/report_vector.h"

namespace {

// Welford's update: the mean moves by delta / count and m2 grows by the old deviation times the
// new one. Values 1 then 3 give mean 2 and m2 0 + 2 * 1 = 2.
void AddValue(SolutionMoments& m, std::size_t i, double x, double weight) {
  const double delta = x - m.mean[i];
  m.mean[i] += delta * weight;
  m.m2[i] += delta * (x - m.mean[i]);
}

}  // namespace

SolutionMoments MakeSolutionMoments(std::int32_t neq) {
  SolutionMoments m;
  m.mean.assign(std::size_t(neq > 0 ? neq : 0) + 1, 0.0);
  m.m2.assign(m.mean.size(), 0.0);
  return m;
}

void AddSample(SolutionMoments& m, const std::vector<double>& b) {
  ++m.count;
  const double weight = 1.0 / double(m.count);
  const std::size_t n = m.mean.size();
  for (std::size_t i = 1; i < n; ++i) AddValue(m, i, b[i], weight);
}

void AddReportedSample(SolutionMoments& m, const EquationLayout& l, const std::vector<double>& b,
                       const std::vector<double>& report) {
  if (l.fixedCoding == FixedCoding::kEffect) return AddSample(m, b);
  ++m.count;
  const double weight = 1.0 / double(m.count);
  const std::size_t n = m.mean.size();
  for (std::size_t i = 1; i < n; ++i) {
    const bool fixed = i <= std::size_t(l.nfixcol);
    AddValue(m, i, fixed ? ReportedFixedValue(l, report, std::int32_t(i)) : b[i], weight);
  }
}
