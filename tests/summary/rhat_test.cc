#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <cmath>

#include "convergence.h"
#include "rank_normal.h"
#include "synthetic_chains.h"

namespace summary {
namespace {

std::vector<std::vector<double>> FourChains(double shiftOfLast, double rho = 0.5) {
  std::vector<std::vector<double>> chains;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    std::vector<double> chain = Ar1Series(1000, rho, seed);
    if (seed == 4)
      for (double& v : chain) v += shiftOfLast;
    chains.push_back(chain);
  }
  return chains;
}

TEST(SplitRhat, NearOneForChainsOfOneDistribution) {
  const double r = ConvergenceFiguresOf(FourChains(0.0)).rhat;
  EXPECT_GT(r, 0.995);
  EXPECT_LT(r, 1.01);
}

// A shift of 1.5 SD: R-hat near sqrt(1 + 1.5^2 x 0.21) = 1.2 (the variance
// of the eight half-chain means over the within-chain variance), well clear
// of 1.1 whatever the draws; a shift of 1 SD would sit at 1.1 itself.
TEST(SplitRhat, AboveOnePointOneWhenOneChainSitsElsewhere) {
  EXPECT_GT(ConvergenceFiguresOf(FourChains(1.5)).rhat, 1.1);
}

// A single chain drifting upwards: its two halves disagree.
TEST(SplitRhat, DetectsTrendWithinOneChain) {
  std::vector<double> chain = Ar1Series(1000, 0.5, 9);
  for (std::size_t i = 0; i < chain.size(); ++i) chain[i] += 3.0 * double(i) / 1000.0;
  EXPECT_GT(ConvergenceFiguresOf({chain}).rhat, 1.1);
}

// Ranks make the bulk R-hat blind to monotone transformations: the same on
// the variance scale as on the log scale, and finite for heavy tails. (The
// folded one is not: distances from the median change with the scale.)
TEST(SplitRhat, BulkInvariantUnderMonotoneTransformation) {
  auto chains = FourChains(0.3);
  const ConvergenceFigures onLogScale = ConvergenceFiguresOf(chains);
  for (auto& chain : chains)
    for (double& v : chain) v = std::exp(3.0 * v);
  const ConvergenceFigures onVarianceScale = ConvergenceFiguresOf(chains);
  EXPECT_EQ(onVarianceScale.bulkRhat, onLogScale.bulkRhat);
  EXPECT_TRUE(std::isfinite(onVarianceScale.rhat));
}

TEST(NormalQuantile, MatchesKnownValuesAndInvertsErfc) {
  EXPECT_NEAR(NormalQuantile(0.975), 1.959963984540054, 1e-14);
  EXPECT_NEAR(NormalQuantile(0.5), 0.0, 1e-15);
  EXPECT_NEAR(NormalQuantile(1e-10), -6.361340902404056, 1e-12);
  for (double p : {1e-300, 1e-8, 0.01, 0.02425, 0.3, 0.7, 0.97575, 0.999999})
    EXPECT_NEAR(0.5 * std::erfc(-NormalQuantile(p) / std::sqrt(2.0)) / p, 1.0, 1e-12) << p;
}

// Blom offsets with average ranks for ties.
TEST(RankNormalise, UsesAverageRanksForTies) {
  const auto z = RankNormalise({{3.0, 1.0}, {3.0, 2.0}});
  EXPECT_DOUBLE_EQ(z[0][1], NormalQuantile((1 - 0.375) / 4.25));
  EXPECT_DOUBLE_EQ(z[1][1], NormalQuantile((2 - 0.375) / 4.25));
  EXPECT_DOUBLE_EQ(z[0][0], NormalQuantile((3.5 - 0.375) / 4.25));
  EXPECT_EQ(z[0][0], z[1][0]);
}

// The ranks from sorting by value, draw by draw: the equal draws' positions
// in all the draws sorted, averaged; with chains of different lengths.
TEST(RankNormalise, GivesTheAverageRanksOfTheValuesSorted) {
  const std::vector<std::vector<double>> chains = {DrawsOfEveryKind(5000, 1), DrawsOfEveryKind(3000, 2),
                                                   std::vector<double>(400, 0.0625)};
  std::vector<double> sorted;
  for (const auto& chain : chains) sorted.insert(sorted.end(), chain.begin(), chain.end());
  std::sort(sorted.begin(), sorted.end());
  const double s = double(sorted.size());

  const auto z = RankNormalise(chains);
  ASSERT_EQ(z.size(), chains.size());
  for (std::size_t c = 0; c < chains.size(); ++c) {
    ASSERT_EQ(z[c].size(), chains[c].size());
    for (std::size_t i = 0; i < chains[c].size(); ++i) {
      const auto [low, high] = std::equal_range(sorted.begin(), sorted.end(), chains[c][i]);
      const double averageRank = (double(low - sorted.begin()) + double(high - sorted.begin() - 1)) / 2.0 + 1.0;
      ASSERT_EQ(z[c][i], NormalQuantile((averageRank - 0.375) / (s + 0.25))) << "chain " << c << " draw " << i;
    }
  }
}

// One buffer taken by chains of other lengths and numbers, as the
// parameters of a summary take it one after another: every result equals
// the ranks of a fresh computation, folded draws those of the draws folded
// beforehand, so nothing of an earlier call is left in the scores.
TEST(RankNormalise, ABufferReusedGivesTheRanksOfAFreshComputation) {
  const std::vector<Chains> cases = {
      {DrawsOfEveryKind(5000, 1), DrawsOfEveryKind(5000, 2), DrawsOfEveryKind(5000, 3)},
      {DrawsOfEveryKind(300, 4)},
      {Ar1Series(7000, 0.5, 5), Ar1Series(7000, 0.5, 6)},
      {DrawsOfEveryKind(30, 7), DrawsOfEveryKind(30, 8), DrawsOfEveryKind(30, 9), DrawsOfEveryKind(30, 10)},
      {DrawsOfEveryKind(5000, 11), DrawsOfEveryKind(5000, 12), DrawsOfEveryKind(5000, 13)},
  };
  WorkingBuffer reused;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Chains& chains = cases[k];
    for (const bool fold : {false, true}) {
      const double centre = chains.front()[chains.front().size() / 3];
      Chains folded = chains;
      for (auto& chain : folded)
        for (double& v : chain) v = std::abs(v - centre);
      const Chains expected = RankNormalise(fold ? folded : chains);
      const ChainViews z = RankNormalise(FirstDraws(chains, chains.front().size()), reused,
                                         fold ? std::optional<double>(centre) : std::nullopt);
      ASSERT_EQ(z.size(), expected.size());
      for (std::size_t c = 0; c < z.size(); ++c) {
        ASSERT_EQ(z[c].size(), expected[c].size());
        for (std::size_t i = 0; i < z[c].size(); ++i)
          ASSERT_EQ(std::bit_cast<std::uint64_t>(z[c][i]), std::bit_cast<std::uint64_t>(expected[c][i]))
              << "case " << k << (fold ? " folded" : "") << ", chain " << c << " draw " << i;
      }
    }
  }
}

}  // namespace
}  // namespace summary
