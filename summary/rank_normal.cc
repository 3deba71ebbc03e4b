#include "rank_normal.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "sort_draws.h"

namespace summary {

// Acklam's rational approximation (relative error 1.15e-9), then one Halley
// step on Phi(x) - p, computed with erfc, which brings it to full precision.
double NormalQuantile(double p) {
  if (!(p > 0.0 && p < 1.0)) {
    if (p == 0.0) return -std::numeric_limits<double>::infinity();
    if (p == 1.0) return std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
  }
  static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                             1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                             6.680131188771972e+01, -1.328068155288572e+01};
  static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                             -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                             3.754408661907416e+00};
  constexpr double kPLow = 0.02425;
  double x;
  if (p < kPLow) {
    const double q = std::sqrt(-2.0 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
  } else if (p <= 1.0 - kPLow) {
    const double q = p - 0.5;
    const double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
  } else {
    const double q = std::sqrt(-2.0 * std::log1p(-p));
    x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
  }
  const double e = 0.5 * std::erfc(-x / std::numbers::sqrt2) - p;
  const double u = e * std::sqrt(2.0 * std::numbers::pi) * std::exp(x * x / 2.0);
  return x - u / (1.0 + x * u / 2.0);
}

namespace {

// Phi^{-1}((r - 3/8) / (S + 1/4)) for the whole ranks r = 1..S. Every
// parameter of a summary has the same number of draws, so the table is
// built once and the ranks of untied draws cost a look-up.
const std::vector<double>& WholeRankScores(std::size_t s) {
  thread_local std::vector<double> table;
  thread_local std::size_t tableDraws = 0;
  if (tableDraws != s) {
    table.resize(s);
    for (std::size_t r = 1; r <= s; ++r) table[r - 1] = NormalQuantile((double(r) - 0.375) / (double(s) + 0.25));
    tableDraws = s;
  }
  return table;
}

// A draw's key for sorting and its place: chain in the high 32 bits,
// position in the chain in the low.
struct KeyedDraw {
  std::uint64_t key, place;
};

}  // namespace

std::vector<std::vector<double>> RankNormalise(const std::vector<std::vector<double>>& chains) {
  std::size_t s = 0;
  for (const auto& chain : chains) s += chain.size();
  std::vector<KeyedDraw> all;
  all.reserve(s);
  std::vector<std::vector<double>> z(chains.size());
  for (std::size_t c = 0; c < chains.size(); ++c) {
    // -0 + 0 is +0: the two zeros are equal draws and get one key.
    for (std::size_t i = 0; i < chains[c].size(); ++i) all.push_back({OrderedKey(chains[c][i] + 0.0), (c << 32) | i});
    z[c].resize(chains[c].size());
  }
  SortByKey(all.data(), all.data() + all.size(), [](const KeyedDraw& d) { return d.key; });

  // Each score goes straight to its draw's place in its chain.
  const std::vector<double>& scores = WholeRankScores(s);
  for (std::size_t first = 0; first < s;) {
    std::size_t last = first;
    while (last + 1 < s && all[last + 1].key == all[first].key) ++last;
    // Ties get their average rank; an odd group's is a whole rank.
    const double value =
        (last - first) % 2 == 0
            ? scores[(first + last) / 2]
            : NormalQuantile(((double(first) + double(last)) / 2.0 + 1.0 - 0.375) / (double(s) + 0.25));
    for (std::size_t k = first; k <= last; ++k) z[all[k].place >> 32][all[k].place & 0xffffffffu] = value;
    first = last + 1;
  }
  return z;
}

}  // namespace summary
