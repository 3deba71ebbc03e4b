#include "density_estimate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "quantiles.h"

namespace repgibbs::summary {

double silverman_bandwidth(const std::vector<double>& sorted) {
  const std::size_t n = sorted.size();
  if (n < 2) return 0.0;
  double mean = 0.0;
  for (double v : sorted) mean += v;
  mean /= double(n);
  double ss = 0.0;
  for (double v : sorted) ss += (v - mean) * (v - mean);
  const double sd = std::sqrt(ss / double(n - 1));
  const double iqr = sorted_quantile(sorted, 0.75) - sorted_quantile(sorted, 0.25);
  const double spread = iqr > 0.0 ? std::min(sd, iqr / 1.34) : sd;
  return 0.9 * spread * std::pow(double(n), -0.2);
}

DensityCurve kernel_density(const std::vector<double>& sorted, int points) {
  DensityCurve curve;
  curve.bandwidth = silverman_bandwidth(sorted);
  if (!(curve.bandwidth > 0.0) || points < 2) return curve;
  const double h = curve.bandwidth;
  const double lo = sorted.front() - 3.0 * h, hi = sorted.back() + 3.0 * h;
  const double step = (hi - lo) / double(points - 1);
  std::vector<double> weight(points, 0.0);
  for (double v : sorted) {
    const double pos = (v - lo) / step;
    const int k = std::clamp(int(std::floor(pos)), 0, points - 2);
    const double frac = pos - double(k);
    weight[k] += 1.0 - frac;
    weight[k + 1] += frac;
  }
  const double norm = 1.0 / (double(sorted.size()) * h * std::sqrt(2.0 * std::numbers::pi));
  curve.x.resize(points);
  curve.density.assign(points, 0.0);
  for (int i = 0; i < points; ++i) {
    curve.x[i] = lo + step * double(i);
    double sum = 0.0;
    for (int k = 0; k < points; ++k) {
      if (weight[k] == 0.0) continue;
      const double u = double(i - k) * step / h;
      sum += weight[k] * std::exp(-0.5 * u * u);
    }
    curve.density[i] = sum * norm;
  }
  return curve;
}

}  // namespace repgibbs::summary
