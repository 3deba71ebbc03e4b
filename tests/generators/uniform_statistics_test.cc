// Coarse statistical checks that both uniform sources behave as uniforms at a
// fixed seed: moments, lag-one correlation, and a chi-square test on 100
// equal bins. Thresholds are fixed and generous (about five standard errors),
// so they only fail on a broken generator, never by chance at these seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sampler/generators/classic_generator.h"
#include "sampler/generators/xoshiro256.h"

namespace {

constexpr int kDraws = 1000000;
constexpr int kBins = 100;

template <typename Rng>
Rng MakeGenerator(double seed);

template <>
ClassicGenerator MakeGenerator<ClassicGenerator>(double seed) {
  return ClassicGenerator{seed};
}

template <>
Xoshiro256StarStar MakeGenerator<Xoshiro256StarStar>(double seed) {
  return SeedLongPeriod(seed);
}

struct UniformSummary {
  double mean = 0;
  double variance = 0;
  double lag_one_correlation = 0;
  double chi_square = 0;
  double min = 1;
  double max = 0;
};

template <typename Rng>
UniformSummary Summarize(Rng& rng, int n) {
  std::vector<double> bins(kBins, 0.0);
  UniformSummary s;
  double sum = 0, sum_sq = 0, sum_lag = 0, previous = 0;
  for (int i = 0; i < n; ++i) {
    const double u = NextUniform(rng);
    sum += u;
    sum_sq += u * u;
    if (i > 0) sum_lag += (u - 0.5) * (previous - 0.5);
    previous = u;
    s.min = std::min(s.min, u);
    s.max = std::max(s.max, u);
    ++bins[static_cast<int>(u * kBins)];
  }
  s.mean = sum / n;
  s.variance = sum_sq / n - s.mean * s.mean;
  s.lag_one_correlation = (sum_lag / (n - 1)) / (1.0 / 12.0);
  const double expected = static_cast<double>(n) / kBins;
  for (double count : bins) s.chi_square += (count - expected) * (count - expected) / expected;
  return s;
}

template <typename Rng>
class UniformStatistics : public ::testing::Test {};

using Generators = ::testing::Types<ClassicGenerator, Xoshiro256StarStar>;
TYPED_TEST_SUITE(UniformStatistics, Generators);

TYPED_TEST(UniformStatistics, LooksUniformAtFixedSeeds) {
  for (double seed : {96761279.0, 2.5E5}) {
    auto rng = MakeGenerator<TypeParam>(seed);
    const UniformSummary s = Summarize(rng, kDraws);
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    // Standard errors at n = 1e6: mean 2.9e-4, variance 7.5e-5,
    // correlation 1e-3; chi-square with 99 degrees of freedom has mean 99
    // and sd 14, and 99 + 6 sd is about 183.
    EXPECT_NEAR(s.mean, 0.5, 1.5e-3);
    EXPECT_NEAR(s.variance, 1.0 / 12.0, 4e-4);
    EXPECT_NEAR(s.lag_one_correlation, 0.0, 5e-3);
    EXPECT_LT(s.chi_square, 185.0);
    EXPECT_GT(s.min, 0.0);
    EXPECT_LT(s.max, 1.0);
    EXPECT_LT(s.min, 1e-4);  // the whole interval is reached
    EXPECT_GT(s.max, 1 - 1e-4);
  }
}

}  // namespace
