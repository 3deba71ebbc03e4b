/*
 * Geweke's z for one chain: each part's mean and variance, plus one autocorrelation time shared by
 * both parts, give the standard error of the difference of the two means.
 */
#include "geweke.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "autocovariance.h"
#include "effective_sample_size.h"

namespace summary {
double GewekeZ(std::span<const double> chain) {
  const std::size_t n = chain.size();
  if (n < kMinDrawsForGeweke) return std::numeric_limits<double>::quiet_NaN();
  // Integer division: 65 draws give a first part of 6 and a last part of 32, and the draws in
  // between are not used.
  const std::span<const double> first = chain.first(n / 10), last = chain.last(n / 2);
  // S(0) = acov_0 * tau, tau = n / ESS the integrated autocorrelation time.
  const auto spread = [](std::span<const double> part) {  // acov_0, divisor n
    const double mean = MeanOf(part);
    double ss = 0.0;
    for (double v : part) ss += (v - mean) * (v - mean);
    return ss / double(part.size());
  };
  const double tau = std::max(SpectralDensityAtZero(first) / spread(first), SpectralDensityAtZero(last) / spread(last));
  const double variance = spread(first) * tau / double(first.size()) + spread(last) * tau / double(last.size());
  // A zero variance would give an infinite z. The negated test returns NaN for a zero variance and
  // for a NaN variance alike.
  if (!(variance > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return (MeanOf(first) - MeanOf(last)) / std::sqrt(variance);
}

}  // namespace summary
