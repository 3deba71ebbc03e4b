#include "quantiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "synthetic_chains.h"

namespace summary {
namespace {

TEST(SortedQuantile, InterpolatesBetweenOrderStatisticsLikeR) {
  // R: quantile(c(1,2,4,8,16), c(0, .025, .5, .9, 1)) = 1 1.1 4 12.8 16
  const std::vector<double> x = {1, 2, 4, 8, 16};
  EXPECT_DOUBLE_EQ(SortedQuantile(x, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(SortedQuantile(x, 0.025), 1.1);
  EXPECT_DOUBLE_EQ(SortedQuantile(x, 0.5), 4.0);
  EXPECT_DOUBLE_EQ(SortedQuantile(x, 0.9), 12.8);
  EXPECT_DOUBLE_EQ(SortedQuantile(x, 1.0), 16.0);
  EXPECT_TRUE(std::isnan(SortedQuantile({}, 0.5)));
}

// 40 draws: the interval holds floor(0.95 * 40) + 1 = 39 of them, as in coda
// and ArviZ (not ceil(0.95 * 40) = 38); the shortest leaves out the isolated
// largest draw, not the smallest.
TEST(HighestDensityInterval, HoldsFloorOfMassTimesNPlusOneDraws) {
  std::vector<double> x;
  for (int i = 1; i <= 39; ++i) x.push_back(i);
  x.push_back(1000);
  const Interval hpd = HighestDensityInterval(x, 0.95);
  EXPECT_EQ(hpd.lower, 1.0);
  EXPECT_EQ(hpd.upper, 39.0);
  std::vector<double> reversed = {-1000};
  for (int i = 1; i <= 39; ++i) reversed.push_back(i);
  EXPECT_EQ(HighestDensityInterval(reversed, 0.95).lower, 1.0);
  EXPECT_EQ(HighestDensityInterval(reversed, 0.95).upper, 39.0);
  EXPECT_TRUE(std::isnan(HighestDensityInterval(std::vector<double>{1, 2, 3}, 0.95).lower));
}

std::vector<double> SortedDraws(std::size_t n, auto distribution) {
  TestRandom random{42};
  std::vector<double> x(n);
  for (double& v : x) v = distribution(random);
  std::sort(x.begin(), x.end());
  return x;
}

// Exponential(1): the density falls from 0, so the 95 % HPD interval is
// [0, -ln 0.05] = [0, 2.996], quite unlike the equal-tailed [0.025, 3.689].
TEST(HighestDensityInterval, ExponentialDrawsGiveZeroToMinusLog005) {
  const auto x = SortedDraws(200000, [](TestRandom& r) { return -std::log1p(-UniformUnit(r)); });
  const Interval hpd = HighestDensityInterval(x, 0.95);
  EXPECT_NEAR(hpd.lower, 0.0, 0.005);
  EXPECT_NEAR(hpd.upper, -std::log(0.05), 0.03);
}

TEST(HighestDensityInterval, NormalDrawsGiveSymmetric196) {
  const auto x = SortedDraws(200000, [](TestRandom& r) { return 3.0 + 2.0 * NormalDeviate(r); });
  const Interval hpd = HighestDensityInterval(x, 0.95);
  EXPECT_NEAR(hpd.lower, 3.0 - 1.959964 * 2.0, 0.05);
  EXPECT_NEAR(hpd.upper, 3.0 + 1.959964 * 2.0, 0.05);
}

}  // namespace
}  // namespace summary
