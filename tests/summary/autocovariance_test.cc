#include "autocovariance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "synthetic_chains.h"

namespace summary {
namespace {

std::vector<double> DirectAutocovariance(const std::vector<double>& x) {
  const std::size_t n = x.size();
  double mean = 0.0;
  for (double v : x) mean += v;
  mean /= double(n);
  std::vector<double> acov(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t i = 0; i + k < n; ++i) acov[k] += (x[i] - mean) * (x[i + k] - mean);
    acov[k] /= double(n);
  }
  return acov;
}

// The FFT path must equal the textbook sum at every lag, for lengths that
// are and are not powers of two (padding errors show at the far lags).
TEST(Autocovariance, MatchesDirectSumAtEveryLag) {
  for (std::size_t n : {1u, 2u, 7u, 64u, 100u, 333u}) {
    const std::vector<double> x = Ar1Series(n, 0.6, n);
    const std::vector<double> fast = Autocovariance(x), slow = DirectAutocovariance(x);
    ASSERT_EQ(fast.size(), n);
    for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(fast[k], slow[k], 1e-12) << "n=" << n << " lag " << k;
  }
}

// Chains taken two at a time through one complex transform: each must
// still get its own autocovariances (an odd count and a chain of another
// length go alone).
TEST(Autocovariance, PairedChainsMatchDirectSums) {
  const std::vector<std::vector<double>> chains = {Ar1Series(333, 0.6, 1), Ar1Series(333, -0.4, 2),
                                                   Ar1Series(333, 0.9, 3), Ar1Series(100, 0.2, 4),
                                                   Ar1Series(64, 0.5, 5)};
  const auto fast = Autocovariances(chains);
  ASSERT_EQ(fast.size(), chains.size());
  for (std::size_t c = 0; c < chains.size(); ++c) {
    const std::vector<double> slow = DirectAutocovariance(chains[c]);
    ASSERT_EQ(fast[c].size(), slow.size());
    for (std::size_t k = 0; k < slow.size(); ++k)
      EXPECT_NEAR(fast[c][k], slow[k], 1e-12) << "chain " << c << " lag " << k;
  }
}

TEST(Autocovariance, DirectAutocorrelationAgreesWithTransform) {
  const std::vector<double> x = Ar1Series(333, 0.6, 3);
  const std::vector<double> acov = Autocovariance(x);
  for (std::size_t lag : {1u, 10u, 50u, 332u})
    EXPECT_NEAR(AutocorrelationAt(x, lag), Autocorrelation(acov, lag), 1e-12);
  EXPECT_TRUE(std::isnan(AutocorrelationAt(std::vector<double>(10, 3.25), 1)));
  EXPECT_TRUE(std::isnan(AutocorrelationAt(std::vector<double>{1.0, 2.0, 4.0}, 3)));
}

// Lags asked for one by one: direct sums in blocks of eight (a chain of 7
// has a short block only) up to kDirectLags, the transform beyond.
TEST(Autocovariance, LaggedMatchesDirectSumsBeforeAndAfterTheSwitch) {
  for (std::size_t n : {7u, 20u, 333u}) {
    const std::vector<std::vector<double>> chains = {Ar1Series(n, 0.7, 1), Ar1Series(n, 0.2, 2)};
    LaggedAutocovariances lagged(chains);
    ASSERT_EQ(lagged.Length(), n);
    for (std::size_t c = 0; c < 2; ++c) {
      const std::vector<double> slow = DirectAutocovariance(chains[c]);
      for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(lagged.At(c, k), slow[k], 1e-12) << "n=" << n << " lag " << k;
    }
  }
}

TEST(Autocovariance, AutocorrelationIsNaNForConstantChain) {
  const std::vector<double> acov = Autocovariance(std::vector<double>(10, 3.25));
  EXPECT_TRUE(std::isnan(Autocorrelation(acov, 1)));
  EXPECT_TRUE(std::isnan(Autocorrelation(Autocovariance(std::vector<double>{1.0, 2.0, 4.0}), 3)));
}

}  // namespace
}  // namespace summary
