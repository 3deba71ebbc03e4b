// Known answers of the random deviates: the chain is only reproducible if
// every one of these doubles comes out exactly, so they compare with ==.
#include "sampler/deviates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The generator state, whatever its one member is called.
double State(const SeedState& seed) {
  const auto& [value] = seed;
  return value;
}

// A generator that counts its steps, to check how many uniforms a routine
// takes (the chain's sequence shifts if CHIN takes one too many or few).
struct CountingSeed {
  SeedState seed;
  int steps = 0;
};
double NextUniform(CountingSeed& g) {
  ++g.steps;
  return UNIF1(g.seed);
}

TEST(GeneratorStep, ThreeStatesFromTheDefaultSeed) {
  SeedState s{96761279.0};
  const double u = UNIF1(s);
  EXPECT_EQ(State(s), 621695374.0);
  EXPECT_EQ(u, 0.28949946830491513);
  EXPECT_EQ(u, 621695374.0 / 2147483647.0);
  double u2 = 0.0;
  UNIF(s, u2);
  EXPECT_EQ(State(s), 1326208163.0);
  EXPECT_EQ(u2, 1326208163.0 / 2147483647.0);
  UNIF1(s);
  EXPECT_EQ(State(s), 847823328.0);
}

TEST(GeneratorStep, IsExactlyMultiplicationModuloTheModulus) {
  // 16807 * s mod (2^31 - 1) in exact integer arithmetic, across the range
  // of states, including the ones next to 0 and m.
  for (std::int64_t s : {1LL, 2LL, 127773LL, 127774LL, 96761279LL, 1407677000LL, 2147483645LL, 2147483646LL}) {
    SeedState state{double(s)};
    UNIF1(state);
    EXPECT_EQ(State(state), double((16807 * s) % 2147483647)) << "from state " << s;
  }
}

TEST(GeneratorStep, WholeSeedAboveTheModulusGivesTheSequenceOfSeedModM) {
  SeedState reduced{96761279.0};
  SeedState large{96761279.0 + 3.0 * 2147483647.0};
  for (int i = 0; i < 5; ++i) {
    const double expected = UNIF1(reduced);
    EXPECT_EQ(UNIF1(large), expected) << "step " << i + 1;
    EXPECT_EQ(State(large), State(reduced));
  }
}

TEST(Xnor, KnownValuesFromTheDefaultSeed) {
  SeedState s{96761279.0};
  EXPECT_EQ(XNOR(s), -0.5544656762018303);
  EXPECT_EQ(State(s), 621695374.0);
  // The second call has u = 0.6175638007081876, above 0.5: the other branch.
  EXPECT_EQ(XNOR(s), 0.2986543654978986);
  EXPECT_EQ(State(s), 1326208163.0);
}

TEST(Xnor, ExtremesAreReachedAtTheSmallestAndLargestUniform) {
  SeedState smallest{1407677000.0};  // the next state is 1, u = 1/m
  EXPECT_EQ(XNOR(smallest), -6.120374834273576);
  EXPECT_EQ(State(smallest), 1.0);
  SeedState largest{2147483647.0 - 1407677000.0};  // the next state is m - 1
  EXPECT_EQ(XNOR(largest), 6.1203748343477615);
  EXPECT_EQ(State(largest), 2147483646.0);
  EXPECT_EQ(NormalFromUniform(2147483646.0 / 2147483647.0), 6.1203748343477615);
}

TEST(Xnor, UniformOfExactlyOneHalfGivesZero) { EXPECT_EQ(NormalFromUniform(0.5), 0.0); }

TEST(Xnormd, UpperTailQuantiles) {
  EXPECT_EQ(XNORMD(0.05), 1.6452114556363184);
  EXPECT_EQ(XNORMD(0.025), 1.9603949321571543);
  EXPECT_EQ(XNORMD(0.5), -8.509161530945164e-8);  // the approximation's error at the centre
}

TEST(Normal, BoxMullerFromTheDefaultSeedTakesTwoSteps) {
  SeedState s{96761279.0};
  double z = 0.0;
  NORMAL(s, z);
  EXPECT_EQ(z, -1.1641508118105213);
  EXPECT_EQ(State(s), 1326208163.0);
}

TEST(Chin, AcceptsOnItsFifthTrialAfterTwelveSteps) {
  CountingSeed g{SeedState{96761279.0}};
  const double s2 = 2.5, nu = 100.0;
  double x = 0.0;
  CHIN(s2, nu, g, x);
  EXPECT_EQ(x, 2.619531376575833);
  EXPECT_EQ(State(g.seed), 1062650411.0);
  EXPECT_EQ(g.steps, 12);
  EXPECT_EQ(s2, 2.5);
  EXPECT_EQ(nu, 100.0);
  // The plain generator reaches the same state after the same 12 steps.
  SeedState plain{96761279.0};
  for (int i = 0; i < 12; ++i) UNIF1(plain);
  EXPECT_EQ(State(plain), 1062650411.0);
}

TEST(Chin, OneDegreeOfFreedomRedrawsProposalsBelowZero) {
  // With nu = 1 the proposal interval is s2 +- 14 s2, mostly below 0: every
  // accepted draw must still be positive and within s2 + 14 s2.
  SeedState s{96761279.0};
  for (int i = 0; i < 200; ++i) {
    double x = 0.0;
    CHIN(2.0, 1.0, s, x);
    ASSERT_GE(x, 0.0);
    ASSERT_LE(x, 2.0 + 28.0);
  }
}

TEST(Chin, RefusesArgumentsOutsideItsDomainInsteadOfLooping) {
  for (const auto& [s2, nu] : std::vector<std::pair<double, double>>{{1.0, 0.0}, {1.0, -1.0}, {0.0, 5.0}, {-2.0, 5.0}}) {
    SeedState s{96761279.0};
    double x = 0.0;
    EXPECT_THROW(CHIN(s2, nu, s, x), UserError) << "s2 " << s2 << " nu " << nu;
  }
}

TEST(Xnor, StateZeroIsAnInternalErrorNotAnInfinity) {
  SeedState stuck{0.0};
  EXPECT_THROW(XNOR(stuck), UserError);
}

}  // namespace
