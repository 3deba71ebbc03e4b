// The classic generator must reproduce the historical sequence exactly, and
// its jump-ahead must land on the very state that stepping would reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "sampler/generators/classic_generator.h"

namespace {

double StepTimes(double state, std::uint64_t k) {
  ClassicGenerator g{state};
  for (std::uint64_t i = 0; i < k; ++i) NextUniform(g);
  return g.state;
}

TEST(ClassicGenerator, ReproducesKnownSequence) {
  ClassicGenerator g{96761279.0};
  for (double expected : {621695374.0, 1326208163.0, 847823328.0}) {
    const double u = NextUniform(g);
    EXPECT_EQ(g.state, expected);
    EXPECT_EQ(u, expected / 2147483647.0);
  }
}

// Park and Miller (1988) give this check: from state 1, the state after
// 10000 steps is 1043618065.
TEST(ClassicGenerator, ParkMillerCheckValue) {
  EXPECT_EQ(StepTimes(1.0, 10000), 1043618065.0);
  EXPECT_EQ(JumpClassic(1.0, 10000), 1043618065.0);
}

// The states just before 1 and m - 1 give the smallest and largest uniforms;
// there 16807 * s sits one unit off a multiple of m, where a truncated
// quotient that came out one too high or low would break the step.
TEST(ClassicGenerator, ExtremeUniformsAreExactAndInsideOpenInterval) {
  const double before_one = JumpClassic(1.0, kClassicPeriod - 1);  // 16807^-1 mod m
  ClassicGenerator low{before_one};
  EXPECT_EQ(NextUniform(low), 1.0 / 2147483647.0);
  EXPECT_EQ(low.state, 1.0);
  ClassicGenerator high{2147483647.0 - before_one};
  EXPECT_EQ(NextUniform(high), 2147483646.0 / 2147483647.0);
  EXPECT_EQ(high.state, 2147483646.0);
  EXPECT_LT(2147483646.0 / 2147483647.0, 1.0);
}

TEST(ClassicGenerator, ValidStates) {
  EXPECT_TRUE(IsValidClassicState(1.0));
  EXPECT_TRUE(IsValidClassicState(96761279.0));
  EXPECT_TRUE(IsValidClassicState(2147483646.0));
  EXPECT_FALSE(IsValidClassicState(0.0));
  EXPECT_FALSE(IsValidClassicState(2147483647.0));
  EXPECT_FALSE(IsValidClassicState(2.5));
  EXPECT_FALSE(IsValidClassicState(-5.0));
}

TEST(ClassicJump, EqualsSingleSteps) {
  // The largest state makes every modular product as large as it gets.
  for (double state : {96761279.0, 1.0, 2147483646.0, 250000.0}) {
    for (std::uint64_t k : {0ULL, 1ULL, 2ULL, 12ULL, 1000ULL, 100000ULL}) {
      EXPECT_EQ(JumpClassic(state, k), StepTimes(state, k)) << "state " << state << " k " << k;
    }
  }
}

TEST(ClassicJump, WrapsAroundThePeriod) {
  for (double state : {96761279.0, 1.0, 2147483646.0}) {
    EXPECT_EQ(JumpClassic(state, kClassicPeriod), state);
    EXPECT_EQ(JumpClassic(state, 2 * kClassicPeriod), state);
    EXPECT_EQ(JumpClassic(state, kClassicPeriod + 12), StepTimes(state, 12));
    // Half the period lands on m - state: 16807 is a primitive root, so
    // 16807^((m-1)/2) = -1 mod m.
    EXPECT_EQ(JumpClassic(state, kClassicPeriod / 2), 2147483647.0 - state);
  }
}

TEST(ClassicJump, HugeJumpsCompose) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t a = kMax / 3;
  const std::uint64_t b = kMax / 3 + 12345;
  const double s = 96761279.0;
  EXPECT_EQ(JumpClassic(JumpClassic(s, a), b), JumpClassic(s, a + b));
  EXPECT_EQ(JumpClassic(s, kMax), JumpClassic(s, kMax % kClassicPeriod));
}

}  // namespace

// How far apart two seeds lie in the cycle: 777 is 27 842 914 numbers after
// the default seed, so chains started from the two share numbers.
TEST(ClassicGenerator, DistanceBetweenStatesInvertsTheJump) {
  for (std::uint64_t k : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{46340}, std::uint64_t{46341},
                          std::uint64_t{123456789}, kClassicPeriod - 1}) {
    EXPECT_EQ(ClassicDistance(96761279.0, JumpClassic(96761279.0, k)), k) << k;
  }
  EXPECT_EQ(ClassicDistance(96761279.0, 777.0), 27842914u);
}
