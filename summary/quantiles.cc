#include "quantiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "not_available.h"

namespace summary {

double SortedQuantile(std::span<const double> sorted, double p) {
  if (sorted.empty()) return std::numeric_limits<double>::quiet_NaN();
  const double h = (double(sorted.size()) - 1.0) * p;
  const auto lo = static_cast<std::size_t>(std::floor(h));
  if (lo + 1 >= sorted.size()) return sorted.back();
  return sorted[lo] + (h - double(lo)) * (sorted[lo + 1] - sorted[lo]);
}

Interval HighestDensityInterval(std::span<const double> sorted, double mass) {
  const std::size_t n = sorted.size();
  if (n < kMinDrawsForHpd) return {kNaN, kNaN};
  // floor(0.95 * n) in doubles equals the whole-number 95 n / 100 for
  // every n up to 2e6 (checked), and for all n as ArviZ computes it.
  const auto k = std::min(n - 1, static_cast<std::size_t>(std::floor(mass * double(n))));
  std::size_t best = 0;
  for (std::size_t i = 1; i + k < n; ++i)
    if (sorted[i + k] - sorted[i] < sorted[best + k] - sorted[best]) best = i;
  return {sorted[best], sorted[best + k]};
}

}  // namespace summary
