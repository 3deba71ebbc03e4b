#include "geweke.h"

#include <gtest/gtest.h>

#include <cmath>

#include "synthetic_chains.h"

namespace summary {
namespace {

// Over many stationary autocorrelated chains, z must look standard normal:
// mean near 0, SD near 1, about 5 % beyond 1.96. A spectral density that
// ignores autocorrelation would give an SD near 2 for rho = 0.7.
TEST(Geweke, StationaryChainsGiveStandardNormalZ) {
  const std::size_t replicates = 400;
  double sum = 0, sumSq = 0;
  std::size_t beyond = 0;
  for (std::size_t r = 0; r < replicates; ++r) {
    const double z = GewekeZ(Ar1Series(2000, 0.7, 500 + r));
    ASSERT_TRUE(std::isfinite(z));
    sum += z;
    sumSq += z * z;
    beyond += std::abs(z) > 1.959964;
  }
  const double mean = sum / replicates;
  const double sd = std::sqrt((sumSq - sum * sum / replicates) / (replicates - 1));
  EXPECT_NEAR(mean, 0.0, 0.15);
  EXPECT_NEAR(sd, 1.0, 0.15);
  EXPECT_LT(double(beyond) / replicates, 0.10);
}

// Short, slowly mixing chains too: |z| > 3.5, the range where a correction
// for many tests flags, stays about as rare as under N(0, 1) (0.05 %); the
// autocorrelation time of each part's own made it 0.55 %.
TEST(Geweke, ShortSlowChainsKeepTheTailsOfTheNormal) {
  const std::size_t replicates = 2000;
  std::size_t beyond = 0;
  for (std::size_t r = 0; r < replicates; ++r) beyond += std::abs(GewekeZ(Ar1Series(1000, 0.7, 1000 + r))) > 3.5;
  EXPECT_LE(beyond, 5u);  // 0.25 %
}

TEST(Geweke, TrendingChainGivesLargeZ) {
  std::vector<double> x = Ar1Series(2000, 0.5, 3);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] += 2.0 * double(i) / double(x.size());
  EXPECT_GT(std::abs(GewekeZ(x)), 5.0);
  // Sign: the first part lies below the last, so z is negative.
  EXPECT_LT(GewekeZ(x), 0.0);
}

TEST(Geweke, NaNForShortOrConstantChains) {
  EXPECT_TRUE(std::isnan(GewekeZ(Ar1Series(kMinDrawsForGeweke - 1, 0.1, 1))));
  EXPECT_FALSE(std::isnan(GewekeZ(Ar1Series(kMinDrawsForGeweke, 0.1, 1))));
  EXPECT_TRUE(std::isnan(GewekeZ(std::vector<double>(500, 1.0))));
}

}  // namespace
}  // namespace summary
