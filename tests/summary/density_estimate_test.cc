#include "density_estimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "synthetic_chains.h"

namespace summary {
namespace {

// Normal draws: bandwidth 0.9 * sd * n^(-1/5) (the IQR/1.34 of a normal is
// about sd), the curve integrates to 1 and follows the normal density.
TEST(KernelDensity, RecoversStandardNormal) {
  std::vector<double> x = Ar1Series(20000, 0.0, 8);
  std::sort(x.begin(), x.end());
  const DensityCurve curve = KernelDensity(x, 256);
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

// Draws piled up at a bound: exponential(1) (a variance near 0) cut at 0,
// uniform on [0, 1] (a ratio) cut at both ends. The curve starts and ends
// at the bounds, keeps its whole mass, and is right at the bounds, where an
// unbounded estimate gives half the density and spills over.
TEST(KernelDensity, CutAtBoundsWithTheMassReflected) {
  const std::vector<double> normal = Ar1Series(20000, 0.0, 8);
  struct Case {
    const char* what;
    double lower, upper, densityAtLower;
    std::vector<double> draws;
  } cases[] = {{"exponential", 0.0, std::numeric_limits<double>::infinity(), 1.0, {}}, {"uniform", 0.0, 1.0, 1.0, {}}};
  for (double v : normal) {
    const double u = 0.5 * std::erfc(-v / std::sqrt(2.0));
    cases[0].draws.push_back(-std::log(u));
    cases[1].draws.push_back(u);
  }
  for (Case& c : cases) {
    std::sort(c.draws.begin(), c.draws.end());
    const DensityCurve curve = KernelDensity(c.draws, 256, c.lower, c.upper);
    EXPECT_EQ(curve.x.front(), c.lower) << c.what;
    if (std::isfinite(c.upper)) {
      EXPECT_EQ(curve.x.back(), c.upper) << c.what;
    }
    double integral = 0.0;
    for (std::size_t i = 1; i < curve.x.size(); ++i)
      integral += (curve.density[i] + curve.density[i - 1]) / 2 * (curve.x[i] - curve.x[i - 1]);
    EXPECT_NEAR(integral, 1.0, 0.01) << c.what;
    EXPECT_NEAR(curve.density.front(), c.densityAtLower, 0.1) << c.what;
  }
}

// Cut to a view, the curve spends its points there and keeps its height:
// it is the same density, over less of its range.
TEST(KernelDensity, CutToAViewKeepsTheDensity) {
  std::vector<double> x = Ar1Series(20000, 0.0, 8);
  std::sort(x.begin(), x.end());
  const DensityCurve whole = KernelDensity(x, 256);
  const DensityCurve view = KernelDensity(x, 256, -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::infinity(), -1.0, 1.0);
  EXPECT_EQ(view.x.front(), -1.0);
  EXPECT_EQ(view.x.back(), 1.0);
  double integral = 0.0;
  for (std::size_t i = 1; i < view.x.size(); ++i)
    integral += (view.density[i] + view.density[i - 1]) / 2 * (view.x[i] - view.x[i - 1]);
  EXPECT_NEAR(integral, 0.6827, 0.01);  // P(|z| < 1)
  for (std::size_t i = 0; i < view.x.size(); i += 51)
    EXPECT_NEAR(view.density[i], std::exp(-0.5 * view.x[i] * view.x[i]) / std::sqrt(2 * std::numbers::pi), 0.02);
  EXPECT_LT(whole.x.front(), -3.0);
}

TEST(KernelDensity, EmptyForConstantDraws) { EXPECT_TRUE(KernelDensity(std::vector<double>(50, 1.0)).x.empty()); }

}  // namespace
}  // namespace summary
