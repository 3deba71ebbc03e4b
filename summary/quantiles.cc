#include "quantiles.h"

#include <cmath>
#include <limits>

namespace repgibbs::summary {

double sorted_quantile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return std::numeric_limits<double>::quiet_NaN();
  const double h = (double(sorted.size()) - 1.0) * p;
  const auto lo = static_cast<std::size_t>(std::floor(h));
  if (lo + 1 >= sorted.size()) return sorted.back();
  return sorted[lo] + (h - double(lo)) * (sorted[lo + 1] - sorted[lo]);
}

Interval highest_density_interval(const std::vector<double>& sorted, double mass) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::size_t n = sorted.size();
  if (n < kMinDrawsForHpd) return {kNaN, kNaN};
  // The small tolerance keeps e.g. 0.95 * 20 = 19 from rounding up to 20.
  const auto m = static_cast<std::size_t>(std::ceil(mass * double(n) - 1e-9));
  std::size_t best = 0;
  for (std::size_t i = 1; i + m <= n; ++i)
    if (sorted[i + m - 1] - sorted[i] < sorted[best + m - 1] - sorted[best]) best = i;
  return {sorted[best], sorted[best + m - 1]};
}

}  // namespace repgibbs::summary
