#include "density_estimate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "quantiles.h"

namespace summary {

double SilvermanBandwidth(const std::vector<double>& sorted) {
  const std::size_t n = sorted.size();
  if (n < 2) return 0.0;
  double mean = 0.0;
  for (double v : sorted) mean += v;
  mean /= double(n);
  double ss = 0.0;
  for (double v : sorted) ss += (v - mean) * (v - mean);
  const double sd = std::sqrt(ss / double(n - 1));
  const double iqr = SortedQuantile(sorted, 0.75) - SortedQuantile(sorted, 0.25);
  const double spread = iqr > 0.0 ? std::min(sd, iqr / 1.34) : sd;
  return 0.9 * spread * std::pow(double(n), -0.2);
}

namespace {

// The unbounded estimate on `points` equally spaced points from lo to hi,
// from the draws between them (the rest count in the normalisation only).
std::vector<double> BinnedDensity(const std::vector<double>& sorted, double h, double lo, double hi, int points) {
  const double step = (hi - lo) / double(points - 1);
  std::vector<double> weight(points, 0.0);
  const auto first = std::lower_bound(sorted.begin(), sorted.end(), lo);
  const auto last = std::upper_bound(first, sorted.end(), hi);
  for (auto it = first; it != last; ++it) {
    const double pos = (*it - lo) / step;
    const int k = std::clamp(int(std::floor(pos)), 0, points - 2);
    const double frac = pos - double(k);
    weight[k] += 1.0 - frac;
    weight[k + 1] += frac;
  }
  const double norm = 1.0 / (double(sorted.size()) * h * std::sqrt(2.0 * std::numbers::pi));
  // The kernel depends on the distance i - k only: one exp per distance.
  std::vector<double> kernel(points);
  for (int d = 0; d < points; ++d) {
    const double u = double(d) * step / h;
    kernel[d] = std::exp(-0.5 * u * u);
  }
  std::vector<double> density(points, 0.0);
  for (int i = 0; i < points; ++i) {
    double sum = 0.0;
    for (int k = 0; k < points; ++k) {
      if (weight[k] == 0.0) continue;
      sum += weight[k] * kernel[std::abs(i - k)];
    }
    density[i] = sum * norm;
  }
  return density;
}

}  // namespace

DensityCurve KernelDensity(const std::vector<double>& sorted, int points, double lower, double upper, double viewLower,
                           double viewUpper) {
  DensityCurve curve;
  curve.bandwidth = SilvermanBandwidth(sorted);
  if (!(curve.bandwidth > 0.0) || points < 2) return curve;
  const double h = curve.bandwidth;
  const double lo = sorted.front() - 3.0 * h, hi = sorted.back() + 3.0 * h;
  const bool cutLow = lower > lo, cutHigh = upper < hi;
  // The curve runs from the smallest draw to the largest and 3 bandwidths
  // beyond, within the bounds and the view.
  const double left = std::max({lo, cutLow ? lower : lo, viewLower});
  const double right = std::min({hi, cutHigh ? upper : hi, viewUpper});
  if (!(right > left)) return curve;
  // Estimated on a finer grid that reaches 3 bandwidths past the curve (and
  // past a bound, whose spill-over is folded back in: f(x) + f(2b - x)).
  const double from = (cutLow ? std::min(left, lower) : left) - 3.0 * h;
  const double to = (cutHigh ? std::max(right, upper) : right) + 3.0 * h;
  const int fine = points * 4;
  const std::vector<double> f = BinnedDensity(sorted, h, from, to, fine);
  const double fineStep = (to - from) / double(fine - 1);
  const auto at = [&](double x) {  // linear interpolation, 0 outside
    const double pos = (x - from) / fineStep;
    if (pos < 0.0 || pos > double(fine - 1)) return 0.0;
    const int k = std::min(int(pos), fine - 2);
    return f[k] + (pos - double(k)) * (f[k + 1] - f[k]);
  };
  const double step = (right - left) / double(points - 1);
  curve.x.resize(points);
  curve.density.resize(points);
  for (int i = 0; i < points; ++i) {
    const double x = left + step * double(i);
    double d = at(x);
    if (cutLow) d += at(2.0 * lower - x);
    if (cutHigh) d += at(2.0 * upper - x);
    curve.x[i] = x;
    curve.density[i] = d;
  }
  return curve;
}

}  // namespace summary
