// Deviates computed ahead must be exactly the ones drawn one at a time, in
// the same order, whatever mixes normal and uniform draws; and what the
// sampler sees must follow its distributions.
#include "sampler/deviate_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "sampler/generators/xoshiro256.h"

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(WholeClassicGenerator, StepsLikeTheDoublePrecisionGenerator) {
  for (double start : {1.0, 2.0, 96761279.0, 1407677000.0, 2147483646.0, 123456789.0}) {
    SeedState reference{start};
    WholeClassicGenerator fast{static_cast<std::uint64_t>(start)};
    for (int k = 0; k < 100000; ++k) {
      const double u = NextUniform(reference);
      ASSERT_TRUE(SameBits(u, NextUniform(fast))) << "from " << start << ", step " << k;
      ASSERT_EQ(reference.state, double(fast.state));
    }
  }
}

// A fixed, irregular pattern of normal and uniform draws, as the sweep and
// the variance draws make them; the capacity is small so refills fall in
// the middle of the pattern.
template <typename Source>
std::vector<double> DrawPattern(Source& source) {
  std::vector<double> drawn;
  for (int k = 0; k < 3000; ++k) {
    if (k % 7 == 3 || k % 11 == 0) {
      drawn.push_back(NextUniform(source));
    } else {
      drawn.push_back(XNOR(source));
    }
  }
  return drawn;
}

TEST(DeviateBuffer, GivesTheSameNumbersInTheSameOrderAndState) {
  SeedState plain{96761279.0};
  auto buffered = MakeDeviateBuffer(WholeClassicGenerator{96761279}, 64);
  const std::vector<double> expected = DrawPattern(plain);
  const std::vector<double> got = DrawPattern(buffered);
  for (std::size_t k = 0; k < expected.size(); ++k) ASSERT_TRUE(SameBits(expected[k], got[k])) << "draw " << k;
  EXPECT_EQ(double(ConsumedState(buffered).state), plain.state);

  Xoshiro256StarStar plainLong = SeedLongPeriod(250000.0);
  auto bufferedLong = MakeDeviateBuffer(SeedLongPeriod(250000.0), 100);
  EXPECT_EQ(DrawPattern(plainLong), DrawPattern(bufferedLong));
}

TEST(DeviateBuffer, ChinTakesItsUniformsFromTheBufferInOrder) {
  SeedState plain{96761279.0};
  auto buffered = MakeDeviateBuffer(WholeClassicGenerator{96761279}, 5);
  double x = 0.0, y = 0.0;
  CHIN(2.5, 100.0, plain, x);
  CHIN(2.5, 100.0, buffered, y);
  EXPECT_EQ(x, 2.619531376575833);
  EXPECT_EQ(y, x);
  EXPECT_EQ(double(ConsumedState(buffered).state), 1062650411.0);
}

// Regularized lower incomplete gamma P(a, x): series below a + 1, continued
// fraction above (Numerical Recipes, 2nd ed., section 6.2).
double RegularizedGammaP(double a, double x) {
  if (x <= 0.0) return 0.0;
  const double logPrefix = a * std::log(x) - x - std::lgamma(a);
  if (x < a + 1.0) {
    double term = 1.0 / a, sum = term;
    for (int n = 1; n < 1000; ++n) {
      term *= x / (a + n);
      sum += term;
      if (term < sum * 1e-15) break;
    }
    return sum * std::exp(logPrefix);
  }
  double b = x + 1.0 - a, c = 1e300, d = 1.0 / b, h = d;
  for (int i = 1; i < 1000; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    c = b + an / c;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < 1e-15) break;
  }
  return 1.0 - std::exp(logPrefix) * h;
}

// Kolmogorov-Smirnov distance between the draws and a distribution function.
template <typename Cdf>
double KsDistance(std::vector<double> draws, Cdf&& cdf) {
  std::sort(draws.begin(), draws.end());
  const double n = double(draws.size());
  double distance = 0.0;
  for (std::size_t i = 0; i < draws.size(); ++i) {
    const double f = cdf(draws[i]);
    distance = std::max({distance, std::fabs(f - double(i) / n), std::fabs(double(i + 1) / n - f)});
  }
  return distance;
}

TEST(SamplerStatistics, NormalDeviatesHaveMeanZeroAndVarianceOne) {
  auto source = MakeDeviateBuffer(WholeClassicGenerator{96761279});
  const int n = 1000000;
  double sum = 0.0, sumOfSquares = 0.0;
  for (int k = 0; k < n; ++k) {
    const double z = XNOR(source);
    sum += z;
    sumOfSquares += z * z;
  }
  const double mean = sum / n;
  EXPECT_NEAR(mean, 0.0, 0.005);  // 5 standard errors
  EXPECT_NEAR(sumOfSquares / n - mean * mean, 1.0, 0.01);
}

// x = nu * s2 / chi-square(nu); its distribution function is
// P(X <= x) = 1 - P(nu / 2, nu * s2 / (2 x)). The proposal interval of the
// rejection sampler cuts off a tail that is negligible at these degrees of
// freedom (below 2e-4).
TEST(SamplerStatistics, ScaledInverseChiSquareDrawsFollowTheirDistribution) {
  struct Case {
    double s2, nu;
  };
  for (const Case c : {Case{2.5, 100.0}, Case{0.7, 20.0}}) {
    auto source = MakeDeviateBuffer(WholeClassicGenerator{20231});
    std::vector<double> draws(20000);
    for (double& x : draws) CHIN(c.s2, c.nu, source, x);
    const double distance = KsDistance(draws, [&](double x) {
      return 1.0 - RegularizedGammaP(c.nu / 2.0, c.nu * c.s2 / (2.0 * x));
    });
    EXPECT_LT(distance, 1.36 / std::sqrt(20000.0)) << "scale " << c.s2 << ", " << c.nu << " degrees of freedom";
  }
}

}  // namespace
