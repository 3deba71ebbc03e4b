/*
 * Computes the Gelman–Rubin ratio from the within-chain and between-chain variances of the views
 * exactly as given.
 */
#include "rhat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "not_available.h"

namespace summary {
double BasicRhat(std::span<const ChainView> chains) {
  if (chains.size() < 2) return kNaN;
  // N is the first chain's length; every chain is read in full but divided by this N, so equal
  // lengths are expected, as SplitChains gives.
  const std::size_t n = chains.front().size();
  if (n < 2) return kNaN;
  const double nd = double(n), m = double(chains.size());
  std::vector<double> means;
  double within = 0.0;  // W: mean of the chain variances (eq. 2)
  for (const ChainView& chain : chains) {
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
  double between = 0.0;  // B = N/(M-1) * sum (mean_m - grand)^2 (eq. 1)
  for (double v : means) between += (v - grand) * (v - grand);
  between *= nd / (m - 1.0);
  if (!(within > 0.0)) return kNaN;
  // Example: two chains of N = 10 with means 0 and 2 and variances 1: W = 1, B = 20, var+ = 0.9 +
  // 2 = 2.9, R-hat = sqrt(2.9) ≈ 1.70.
  const double varPlus = (nd - 1.0) / nd * within + between / nd;  // eq. 3
  return std::sqrt(varPlus / within);                              // eq. 4
}

}  // namespace summary
