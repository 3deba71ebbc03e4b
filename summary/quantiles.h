#pragma once
// Quantiles and the highest posterior density interval of pooled draws.
#include <cstddef>
#include <span>
#include <vector>

namespace summary {

// Quantile p of sorted draws, interpolating linearly between order
// statistics (Hyndman and Fan 1996, The American Statistician 50(4),
// definition 7; R's default). NaN for no draws.
double SortedQuantile(std::span<const double> sorted, double p);

struct Interval {
  double lower, upper;
};

// Fewest draws for which a 95 % interval can leave out at least one draw.
constexpr std::size_t kMinDrawsForHpd = 20;

// Shortest interval [x_(i), x_(i+k)] of the sorted draws with k =
// floor(mass * n), so that it holds k + 1 draws (Chen and Shao 1999, Journal
// of Computational and Graphical Statistics 8(1), 69-92; the count of R's
// coda::HPDinterval and of ArviZ's hdi). Ties go to the lowest such
// interval. NaN bounds when there are fewer than kMinDrawsForHpd draws.
Interval HighestDensityInterval(std::span<const double> sorted, double mass);

}  // namespace summary
