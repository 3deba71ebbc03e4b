#include "geweke.h"

#include <cmath>
#include <limits>

#include "autocovariance.h"
#include "effective_sample_size.h"

namespace summary {
double GewekeZ(const std::vector<double>& chain) {
  const std::size_t n = chain.size();
  if (n < kMinDrawsForGeweke) return std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> first(chain.begin(), chain.begin() + n / 10);
  const std::vector<double> last(chain.end() - n / 2, chain.end());
  const double variance =
      SpectralDensityAtZero(first) / double(first.size()) + SpectralDensityAtZero(last) / double(last.size());
  if (!(variance > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return (MeanOf(first) - MeanOf(last)) / std::sqrt(variance);
}

}  // namespace summary
