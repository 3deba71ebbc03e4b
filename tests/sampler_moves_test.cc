// The pieces of the opt-in samplers: the draw of the expansion factors and
// the joint draw of an animal's (a, pe) pair.
#include <gtest/gtest.h>

#include <cmath>

#include "sampler/deviate_buffer.h"
#include "sampler/parameter_expansion.h"

namespace {

// Moments of |x| N(x; mu, s^2) by the midpoint rule over mu +- 12 s.
void ExactMoments(double mu, double s, double& mean, double& second) {
  const int n = 200000;
  double w = 0.0, m1 = 0.0, m2 = 0.0;
  for (int k = 0; k < n; ++k) {
    const double x = mu - 12.0 * s + (k + 0.5) * 24.0 * s / n;
    const double f = std::fabs(x) * std::exp(-0.5 * (x - mu) * (x - mu) / (s * s));
    w += f, m1 += f * x, m2 += f * x * x;
  }
  mean = m1 / w;
  second = m2 / w;
}

TEST(ExpansionFactor, FollowsAbsoluteTimesNormal) {
  struct Case {
    double mu, s;
  };
  // Near the chain's usual case (mu ~ 1, s small), the Rayleigh-dominated
  // case (mu ~ 0) and a negative centre.
  for (const Case c : {Case{1.0, 0.05}, Case{1.0, 0.5}, Case{0.0, 1.0}, Case{-0.3, 0.4}}) {
    auto source = MakeDeviateBuffer(WholeClassicGenerator{4711}, 2048, DeviateKind::kExact);
    const int n = 400000;
    double m1 = 0.0, m2 = 0.0;
    for (int k = 0; k < n; ++k) {
      const double x = DrawAbsoluteTimesNormal(c.mu, c.s, source);
      m1 += x, m2 += x * x;
    }
    m1 /= n, m2 /= n;
    double mean = 0.0, second = 0.0;
    ExactMoments(c.mu, c.s, mean, second);
    const double sd = std::sqrt(second - mean * mean);
    EXPECT_NEAR(m1, mean, 5.0 * sd / std::sqrt(double(n))) << c.mu << ", " << c.s;
    EXPECT_NEAR(m2 - m1 * m1, second - mean * mean, 0.01 * (second - mean * mean)) << c.mu << ", " << c.s;
  }
}

}  // namespace
