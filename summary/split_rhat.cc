/*
 * Computes split-R-hat. split_rhat cuts every chain to the shortest length and splits each into
 * two halves. It rank-normalises the halves and passes them to basic_rhat, which compares the
 * variance between halves with the variance within them.
 */
#include "split_rhat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rank_normal.h"

namespace repgibbs::summary {

// Takes every chain to have the length of the first, as split_rhat guarantees. Example: two chains
// of 10 draws, means 0 and 2, W = 1: B = 10 * 2 = 20, var+ = 0.9 + 2 = 2.9, R-hat = sqrt(2.9),
// about 1.70.
double basic_rhat(const std::vector<std::vector<double>>& chains) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (chains.size() < 2) return kNaN;
  const std::size_t n = chains.front().size();
  if (n < 2) return kNaN;
  const double nd = double(n), m = double(chains.size());
  std::vector<double> means;
  double within = 0.0;  // W: mean of the chain variances (eq. 4)
  for (const auto& chain : chains) {
    double mean = 0.0;
    for (double v : chain) mean += v;
    mean /= nd;
    double ss = 0.0;
    for (double v : chain) ss += (v - mean) * (v - mean);
    within += ss / (nd - 1.0);
    means.push_back(mean);
  }
  within /= m;
  double grand = 0.0;
  for (double v : means) grand += v;
  grand /= m;
  double between = 0.0;  // B = N/(M-1) * sum (mean_m - grand)^2 (eq. 3)
  for (double v : means) between += (v - grand) * (v - grand);
  between *= nd / (m - 1.0);
  if (!(within > 0.0)) return kNaN;
  const double var_plus = (nd - 1.0) / nd * within + between / nd;
  return std::sqrt(var_plus / within);
}

double split_rhat(const std::vector<std::vector<double>>& chains) {
  if (chains.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::size_t n = chains.front().size();
  for (const auto& chain : chains) n = std::min(n, chain.size());
  if (n < kMinDrawsForRhat) return std::numeric_limits<double>::quiet_NaN();
  // Halves of floor(n/2) draws; the middle draw of an odd chain is dropped.
  const std::size_t half = n / 2;
  std::vector<std::vector<double>> split;
  for (const auto& chain : chains) {
    // Example: n = 7 gives half = 3, so the halves are draws 0-2 and 4-6.
    split.emplace_back(chain.begin(), chain.begin() + half);
    split.emplace_back(chain.begin() + (n - half), chain.begin() + n);
  }
  return basic_rhat(rank_normalise(split));
}

}  // namespace repgibbs::summary
