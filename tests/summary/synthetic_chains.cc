/*
 * Builds artificial sampler output for tests with fixed seeds: normal deviates and AR(1) series
 * from the tests' own generator, a mix of awkward doubles for sorting, and the full text of a
 * results file. SyntheticResultsText turns one independent AR(1) series per column into lognormal
 * variance components, a mean and effect columns. It writes them under a header built from the
 * same effect and covariate labels the program uses.
 */
#include "synthetic_chains.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "formats/results_layout.h"

namespace summary {

double NormalDeviate(TestRandom& random) {
  // Box-Muller from uniforms in (0, 1]: log and cos may differ in the last
  // bit between maths libraries, which no tolerance of these tests can see.
  const double u1 = 1.0 - UniformUnit(random), u2 = UniformUnit(random);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

std::vector<double> Ar1Series(std::size_t n, double rho, std::uint64_t seed) {
  TestRandom random{seed};
  std::vector<double> x(n);
  // This keeps every x_t at variance 1: rho^2 + (1 - rho^2) = 1; for rho 0.7 the innovation sd is
  // sqrt(0.51), about 0.714. rho must lie in [-1, 1] for the root to be real.
  const double innovationSd = std::sqrt(1.0 - rho * rho);
  double previous = NormalDeviate(random);
  for (std::size_t t = 0; t < n; ++t) {
    // Step 0 keeps the N(0, 1) start unchanged, so one deviate is drawn even when n is 0.
    previous = t == 0 ? previous : rho * previous + innovationSd * NormalDeviate(random);
    x[t] = previous;
  }
  return x;
}

std::vector<double> DrawsOfEveryKind(std::size_t n, std::uint64_t seed) {
  TestRandom random{seed};
  const double infinity = std::numeric_limits<double>::infinity(), tiny = std::numeric_limits<double>::denorm_min();
  const double special[] = {
      0.0,   -0.0,    -1.5, infinity, -infinity, tiny, -tiny, std::nextafter(1.0, 2.0), 1.0, std::nextafter(1.0, 0.0),
      1e300, -1e-300, 0.25};
  std::vector<double> draws;
  for (std::size_t i = 0; i < n; ++i) {
    // Each of the four kinds is equally likely, so about a quarter of the draws are special
    // values.
    const int kind = UniformInt(random, 0, 3);
    // The index runs 0..12 to cover all 13 entries of special. Kind 1 rounds to thousandths of a
    // deviate, then divides by ten: four decimals with many ties. Kind 2 repeats 0.0625, and kind
    // 3 spreads values to about ±6e5.
    draws.push_back(kind == 0   ? special[UniformInt(random, 0, 12)]
                    : kind == 1 ? std::round(NearNormal(random) * 1e3) / 1e4
                    : kind == 2 ? 0.0625
                                : NearNormal(random) * 1e5);
  }
  return draws;
}

namespace {
void AppendValue(std::string& row, double v) {
  char field[64];
  std::snprintf(field, sizeof field, "%12.4f", v);
  // A value wider than its 12 columns, e.g. 1e8 as "100000000.0000" (14 characters), becomes
  // twelve asterisks so later columns stay aligned.
  row += std::string(field).size() > 12 ? std::string(12, '*') : std::string(field);
}
}  // namespace

std::string SyntheticResultsText(const SyntheticResults& s) {
  std::vector<std::string> labels;
  for (std::size_t e = 0; e < s.effectLevels.size(); ++e)
    for (std::size_t l = 1; l <= s.effectLevels[e]; ++l)
      labels.push_back(LevelLabel(std::int32_t(e + 1), std::int32_t(l)));
  for (std::size_t k = 1; k <= s.covariates; ++k) labels.push_back(CovariateLabel(std::int32_t(k)));
  // resize pads short labels with spaces and cuts long ones, so every label is exactly kLabelWidth
  // wide.
  for (std::string& label : labels) label.resize(kLabelWidth, ' ');
  std::string text = HeaderLine(labels);
  text += '\n';

  const std::size_t columns = 4 + labels.size();  // VE, VA, VPe, MEAN, labels
  std::vector<std::vector<double>> series;
  // Seeds seed*1000 + j keep the columns independent and differ between settings' seeds while a
  // file has fewer than 1000 columns.
  for (std::size_t j = 0; j < columns; ++j) series.push_back(Ar1Series(s.rows, s.rho, s.seed * 1000 + j));
  for (std::size_t i = 0; i < s.rows; ++i) {
    // With 1000 rows, rows 0..99 carry startShift, before scaling.
    const double ve = (1.5 * std::exp(0.15 * series[0][i]) + (i < s.rows / 10 ? s.startShift : 0.0)) * s.varianceScale;
    const double va = 2.0 * std::exp(0.25 * series[1][i] + s.varianceShift) * s.varianceScale;
    const double vpe = 0.8 * std::exp(s.vpeSpread * series[2][i]) * s.varianceScale;
    char iter[32];
    std::snprintf(iter, sizeof iter, "%8zu", i + 1);
    std::string row = iter;
    // Five values come from four series: the second is the square root of VE, not a series of its
    // own.
    for (double v : {ve, std::sqrt(ve), va, vpe, 50.0 + 0.3 * series[3][i]}) AppendValue(row, v);
    // Column 4 is the first label, which is ef1lev1 when there is at least one effect.
    for (std::size_t j = 4; j < columns; ++j) AppendValue(row, j == 4 && s.firstLevelFixed ? 0.0 : 0.5 * series[j][i]);
    text += row + '\n';
  }
  return text;
}

}  // namespace summary
