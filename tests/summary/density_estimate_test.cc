#include "density_estimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "synthetic_chains.h"

namespace repgibbs::summary {
namespace {

// Normal draws: bandwidth 0.9 * sd * n^(-1/5) (the IQR/1.34 of a normal is
// about sd), the curve integrates to 1 and follows the normal density.
TEST(KernelDensity, RecoversStandardNormal) {
  std::vector<double> x = testing::ar1_series(20000, 0.0, 8);
  std::sort(x.begin(), x.end());
  const DensityCurve curve = kernel_density(x, 256);
  EXPECT_NEAR(curve.bandwidth, 0.9 * std::pow(20000.0, -0.2), 0.01);
  double integral = 0.0;
  const double step = curve.x[1] - curve.x[0];
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    integral += curve.density[i] * step;
    const double exact = std::exp(-0.5 * curve.x[i] * curve.x[i]) / std::sqrt(2 * std::numbers::pi);
    EXPECT_NEAR(curve.density[i], exact, 0.02) << curve.x[i];
  }
  EXPECT_NEAR(integral, 1.0, 0.01);
}

TEST(KernelDensity, EmptyForConstantDraws) {
  EXPECT_TRUE(kernel_density(std::vector<double>(50, 1.0)).x.empty());
}

}  // namespace
}  // namespace repgibbs::summary
