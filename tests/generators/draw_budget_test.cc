// The period warning must fire exactly when a run's estimated draws pass the
// classic generator's period, and must not be fooled by overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "sampler/generators/draw_budget.h"
#include "sampler/generators/generator_kind.h"

namespace {

TEST(DrawBudget, EstimatedDraws) {
  struct Case {
    std::int64_t sweeps, equations;
    std::uint64_t expected;
  };
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {
      {60000, 1000, 60000ULL * 1048},
      {1, 0, 48},
      {0, 5000, 0},
      {-3, 5000, 0},
      {10, -4, 480},
      {kBig, kBig, kMax},  // saturates instead of wrapping to a small number
      {4, kBig, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EstimatedDraws(c.sweeps, c.equations), c.expected) << c.sweeps << " x " << c.equations;
  }
}

TEST(DrawBudget, WarningThreshold) {
  EXPECT_EQ(kClassicPeriod, 2147483646ULL);
  // 2 sweeps of (m - 1) / 2 - 48 equations draw exactly the period: no
  // warning there, a warning one equation later.
  const std::int64_t sweeps = 2;
  const std::int64_t at_period = static_cast<std::int64_t>(kClassicPeriod / 2) - 48;
  EXPECT_FALSE(ExceedsClassicPeriod(sweeps, at_period));
  EXPECT_TRUE(ExceedsClassicPeriod(sweeps, at_period + 1));
  // A typical large model: 60000 sweeps of a 100000-equation system.
  EXPECT_TRUE(ExceedsClassicPeriod(60000, 100000));
  EXPECT_FALSE(ExceedsClassicPeriod(60000, 10000));
}

// The bound on a chain's draws: one number per equation and sweep, and for
// each variance draw its attempts (test uniforms) and their proposals, with
// a margin that shrinks against the count as chains grow longer.
TEST(DrawBudget, BoundOnTheDrawsOfAChain) {
  const SweepDraws many{1000, 5000.0, 3000.0, 800.0, false};
  EXPECT_EQ(DrawBound(0, many), 0u);
  EXPECT_EQ(DrawBound(-5, many), 0u);
  // Many degrees of freedom: an attempt accepts with probability >= 0.126
  // and every proposal is >= 0, so a draw takes 2 / 0.126 = 15.9 numbers.
  const double perSweep = double(DrawBound(1000000, many)) / 1e6 - 1000.0;
  EXPECT_GT(perSweep, 3 * 2 / 0.126);
  EXPECT_LT(perSweep, 3 * 2 / 0.126 * 1.01);
  // Fewer degrees of freedom and parameter expansion only add to it.
  EXPECT_GT(DrawBound(1000000, SweepDraws{1000, 1.0, 3000.0, 800.0, false}), DrawBound(1000000, many));
  EXPECT_GT(DrawBound(1000000, SweepDraws{1000, 5000.0, 3000.0, 800.0, true}), DrawBound(1000000, many));
  // It saturates rather than wraps.
  constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(DrawBound(kBig, SweepDraws{kBig, 1.0, 1.0, 1.0, true}), std::numeric_limits<std::uint64_t>::max());
}

TEST(GeneratorKind, NamesRoundTrip) {
  for (GeneratorKind kind : {GeneratorKind::kClassic, GeneratorKind::kXoshiro256}) {
    EXPECT_EQ(ParseGeneratorKind(GeneratorName(kind)), kind);
  }
  EXPECT_EQ(ParseGeneratorKind("Xoshiro256"), std::nullopt);
  EXPECT_EQ(ParseGeneratorKind(""), std::nullopt);
  EXPECT_EQ(kDefaultGenerator, GeneratorKind::kClassic);
}

}  // namespace
