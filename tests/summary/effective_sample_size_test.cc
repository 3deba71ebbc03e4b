#include "effective_sample_size.h"

#include <gtest/gtest.h>

#include <cmath>

#include "convergence.h"
#include "synthetic_chains.h"

namespace summary {
namespace {

// For a stationary AR(1) chain the integrated autocorrelation time is
// (1 + rho) / (1 - rho), so ESS = n (1 - rho) / (1 + rho). With n = 40000
// the estimator's own scatter is a few per cent; 12 % catches a missing
// factor 2, a wrong lag offset or an unmonotone sum. For rho < 0 the chain
// is antithetic and ESS exceeds n.
TEST(EffectiveSampleSize, MatchesAr1TheoryWithinTwelvePercent) {
  const std::size_t n = 40000;
  for (double rho : {0.0, 0.5, 0.9, 0.95, -0.3}) {
    const double expected = double(n) * (1.0 - rho) / (1.0 + rho);
    const double ess = EffectiveSampleSize({Ar1Series(n, rho, 11)});
    EXPECT_NEAR(ess / expected, 1.0, 0.12) << "rho " << rho << ": ESS " << ess << ", expected " << expected;
  }
}

// Four chains pool their information: ESS of four AR(1) chains of one
// distribution is four times that of one.
TEST(EffectiveSampleSize, ChainsOfOneDistributionAddUp) {
  const std::size_t n = 10000;
  const double rho = 0.8;
  std::vector<std::vector<double>> chains;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) chains.push_back(Ar1Series(n, rho, seed));
  const double expected = 4.0 * double(n) * (1.0 - rho) / (1.0 + rho);
  EXPECT_NEAR(EffectiveSampleSize(chains) / expected, 1.0, 0.12);
}

// Chains stuck at different levels carry less information than their
// within-chain mixing suggests: the between-chain variance must pull ESS down.
TEST(EffectiveSampleSize, DisagreeingChainsLowerIt) {
  std::vector<std::vector<double>> chains;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    std::vector<double> chain = Ar1Series(5000, 0.5, seed);
    for (double& v : chain) v += double(seed);
    chains.push_back(chain);
  }
  EXPECT_LT(EffectiveSampleSize(chains), 0.1 * 4 * 5000 / 3.0);
}

// MCSE = SD / sqrt(ESS) must predict how much chain means scatter between
// independent replicates: the SD of 200 replicate means vs. the RMS of the
// MCSEs (the known value is sqrt((1+rho)/(1-rho)/n) = 0.0436 for these).
TEST(EffectiveSampleSize, McseMatchesScatterOfReplicateMeans) {
  const std::size_t n = 2000, replicates = 200;
  const double rho = 0.9;
  double sum = 0, sumSq = 0, mcseSq = 0;
  for (std::size_t r = 0; r < replicates; ++r) {
    const std::vector<double> x = Ar1Series(n, rho, 1000 + r);
    double mean = 0, ss = 0;
    for (double v : x) mean += v;
    mean /= double(n);
    for (double v : x) ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / double(n - 1));
    mcseSq += sd * sd / EffectiveSampleSize({x});
    sum += mean;
    sumSq += mean * mean;
  }
  const double scatter = std::sqrt((sumSq - sum * sum / replicates) / (replicates - 1));
  const double mcse = std::sqrt(mcseSq / replicates);
  const double known = std::sqrt((1 + rho) / (1 - rho) / double(n));
  EXPECT_NEAR(mcse / known, 1.0, 0.1);
  // The SD of 200 replicates is itself uncertain by about 5 %.
  EXPECT_NEAR(scatter / mcse, 1.0, 0.2);
}

TEST(EffectiveSampleSize, NaNForTooFewDrawsAndTheirNumberForConstantOnes) {
  EXPECT_TRUE(std::isnan(EffectiveSampleSize({{1, 2}})));
  EXPECT_EQ(EffectiveSampleSize({std::vector<double>(100, 2.5), std::vector<double>(100, 2.5)}), 200.0);
  EXPECT_FALSE(std::isnan(EffectiveSampleSize({{1, 3, 2}})));
  // Split into halves, the named estimators need 6 draws per chain.
  EXPECT_TRUE(std::isnan(ConvergenceFiguresOf({{1, 2, 3, 4, 5}}).essMean));
  EXPECT_FALSE(std::isnan(ConvergenceFiguresOf({{1, 3, 2, 5, 4, 6}}).essMean));
}

// For independent draws, S(0) is the variance itself.
TEST(SpectralDensityAtZero, EqualsVarianceTimesAutocorrelationTime) {
  const std::size_t n = 40000;
  EXPECT_NEAR(SpectralDensityAtZero(Ar1Series(n, 0.0, 5)), 1.0, 0.1);
  EXPECT_NEAR(SpectralDensityAtZero(Ar1Series(n, 0.6, 5)) / 4.0, 1.0, 0.12);
}

}  // namespace
}  // namespace summary
