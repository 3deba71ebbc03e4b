#include "geweke.h"

#include <cmath>
#include <limits>

#include "effective_sample_size.h"

namespace summary {
namespace {
double mean_of(const std::vector<double>& x) {
  double m = 0.0;
  for (double v : x) m += v;
  return m / double(x.size());
}
}  // namespace

double geweke_z(const std::vector<double>& chain) {
  const std::size_t n = chain.size();
  if (n < kMinDrawsForGeweke) return std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> first(chain.begin(), chain.begin() + n / 10);
  const std::vector<double> last(chain.end() - n / 2, chain.end());
  const double variance = spectral_density_at_zero(first) / double(first.size()) +
                          spectral_density_at_zero(last) / double(last.size());
  if (!(variance > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return (mean_of(first) - mean_of(last)) / std::sqrt(variance);
}

}  // namespace summary
