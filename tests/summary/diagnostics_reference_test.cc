// The diagnostics of Vehtari, Gelman, Simpson, Carpenter and Buerkner (2021)
// against figures computed independently by reference/diagnostics_reference.py
// (plain Python from the paper's formulas: direct-sum autocovariances, the
// standard library's normal quantile). The two differ only in rounding
// (FFT against direct sums, two normal quantile routines), hence the
// relative tolerance of 1e-12 for estimates; the HPD ends are draws and
// compare exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>
#include <cmath>
#include <limits>

#include "convergence.h"
#include "effective_sample_size.h"
#include "parameter_summary.h"
#include "quantiles.h"
#include "split_chains.h"
#include "synthetic_chains.h"

namespace summary {
namespace {

struct Reference {
  const char* name;
  Chains chains;
  double essBulk, essTail, essMean, mcseMean, bulkRhat, foldedRhat;
  double hpdLower, hpdUpper;
};

constexpr double kNa = std::numeric_limits<double>::quiet_NaN();

// Laid out by hand: the figures of one reference in two rows.
// clang-format off
const std::vector<Reference> kReferences = {
    // Odd chains: the split leaves the middle draw out.
    {"two chains of 13",
     {{1.12, 0.98, 1.35, 1.41, 1.20, 0.87, 0.93, 1.50, 1.62, 1.33, 1.05, 0.99, 1.18},
      {1.40, 1.55, 1.47, 1.30, 1.71, 1.66, 1.25, 1.38, 1.59, 1.44, 1.52, 1.36, 1.29}},
     11.582806922254832, 11.739130434782609, 11.01619271283742, 0.069884916037760106,
     1.2300291512180053, 0.97543845035799304, 0.93, 1.71},
    // Ties get their average rank.
    {"three chains of 12 with ties",
     {{0.5, 0.7, 0.7, 0.2, 0.9, 1.4, 0.3, 0.8, 0.7, 0.6, 0.1, 0.5},
      {0.4, 0.6, 0.9, 1.1, 0.7, 0.5, 0.3, 0.9, 1.2, 0.8, 0.6, 0.7},
      {2.3, 0.2, 0.5, 0.6, 0.4, 0.9, 0.7, 0.3, 0.5, 0.8, 0.6, 0.4}},
     54.203349846294188, 41.21052631578948, 54.467018231128471, 0.053652065251269962,
     0.96690605694377141, 0.9484839669202948, 0.1, 1.4},
    // Same centre, one chain five times as wide: only the folded R-hat sees
    // it. The ESS are at their cap, S log10 S.
    {"chains of different spread",
     {{0.9, 1.1, 1.0, 0.95, 1.05, 0.92, 1.08, 1.02, 0.98, 1.0},
      {0.2, 1.8, 0.5, 1.5, 0.1, 1.9, 0.7, 1.3, 0.4, 1.6}},
     26.020599913279625, 26.020599913279625, 26.020599913279625, 0.093678375929575175,
     0.94432923963116255, 1.8165347364332596, 0.1, 1.9},
    // A variance near zero at four decimals: more than 5 % of the draws are
    // the maximum, so the 95 % quantile's indicator is 1 in every draw and
    // worth all 24 draws; the tail ESS is the smaller, that figure.
    {"the 95 % quantile at the maximum",
     {{0.0003, 0.0001, 0.0004, 0.0004, 0.0002, 0.0004, 0.0000, 0.0003, 0.0001, 0.0004, 0.0002, 0.0003},
      {0.0002, 0.0004, 0.0003, 0.0000, 0.0001, 0.0002, 0.0004, 0.0003, 0.0001, 0.0002, 0.0003, 0.0001}},
     33.125069801078538, 24, 33.125069801078538, 2.2805642841082241e-05,
     0.97539971967495653, 0.92645140567784545, 0.0, 0.0004},
    // The only level of an effect: every ESS the number of draws, MCSE 0,
    // R-hat 0/0.
    {"a constant parameter", {std::vector<double>(10, 1.5), std::vector<double>(10, 1.5)},
     20, 20, 20, 0, kNa, kNa, 1.5, 1.5},
    // Chains of 24 and 16: the chain statistics, the MCSE's SD included,
    // rest on the first 16 of each; the HPD interval on all 40.
    {"chains of unequal length",
     {{1.12, 1.18, 1.05, 1.31, 1.28, 1.16, 1.41, 1.37, 1.25, 1.52, 1.33, 1.21, 1.47, 1.39, 1.26, 1.30,
       2.40, 2.60, 2.20, 2.50, 2.45, 2.35, 2.55, 2.30},
      {1.40, 1.26, 1.43, 1.51, 1.38, 1.29, 1.62, 1.50, 1.35, 1.71, 1.44, 1.32, 1.57, 1.48, 1.36, 1.53}},
     9.4223876171662706, 16.000000000000004, 9.3639080186175701, 0.048150202253199562,
     1.2575118650014321, 0.94301788493454575, 1.12, 2.6},
};
// clang-format on

TEST(Vehtari2021, SmallFixedChainsMatchTheReferenceScript) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(r.name);
    const auto near = [](double actual, double expected) {
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
      } else if (expected == 0.0) {
        EXPECT_EQ(actual, 0.0);
      } else {
        EXPECT_NEAR(actual / expected, 1.0, 1e-12) << actual;
      }
    };
    const ConvergenceFigures f = ConvergenceFiguresOf(r.chains);
    near(f.bulkRhat, r.bulkRhat);
    near(f.foldedRhat, r.foldedRhat);
    ParameterDraws draws;
    draws.name = "p";
    draws.chains = r.chains;
    const ParameterSummary s = SummariseParameter(draws);
    near(s.essBulk, r.essBulk);
    near(s.essTail, r.essTail);
    near(s.essMean, r.essMean);
    near(s.mcseMean, r.mcseMean);
    near(s.rhat, std::max(r.bulkRhat, r.foldedRhat));
    EXPECT_EQ(s.hpdLower, r.hpdLower);
    EXPECT_EQ(s.hpdUpper, r.hpdUpper);
  }
}

// Four stationary Gaussian AR(1) chains of 10 000: the ESS of the mean is
// 4n(1-rho)/(1+rho) for the raw and, the ranks of a Gaussian chain being
// nearly Gaussian, for the rank-normalised draws; the ESS of the 5 % quantile
// indicator follows from the bivariate normal (reference script:
// 23 718.6 for rho 0.5, 4 668.05 for rho 0.9). The estimators scatter by a few
// per cent at this length; 12 % catches a lost split, a wrong quantile or
// a missing factor.
TEST(Vehtari2021, Ar1ChainsGiveTheKnownEffectiveSampleSizes) {
  struct Case {
    double rho, meanEss, tailEss;
  };
  for (const Case& c : {Case{0.5, 13333.3, 23718.6}, Case{0.9, 2105.26, 4668.05}}) {
    Chains chains;
    for (std::uint64_t seed = 21; seed <= 24; ++seed) chains.push_back(Ar1Series(10000, c.rho, seed));
    const ConvergenceFigures f = ConvergenceFiguresOf(chains);
    EXPECT_NEAR(f.essMean / c.meanEss, 1.0, 0.12) << c.rho;
    EXPECT_NEAR(f.essBulk / c.meanEss, 1.0, 0.12) << c.rho;
    EXPECT_NEAR(f.essTail / c.tailEss, 1.0, 0.12) << c.rho;
    EXPECT_LT(f.rhat, 1.01) << c.rho;
  }
}

// A chain four times as wide as the others, same centre: bulk R-hat passes,
// the reported R-hat (with the folded part) flags it.
TEST(Vehtari2021, FoldedRhatCatchesAChainOfOtherSpread) {
  Chains chains;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    std::vector<double> chain = Ar1Series(2000, 0.3, seed);
    if (seed == 4)
      for (double& v : chain) v *= 4.0;
    chains.push_back(chain);
  }
  EXPECT_LT(ConvergenceFiguresOf(chains).bulkRhat, 1.01);
  EXPECT_GT(ConvergenceFiguresOf(chains).rhat, 1.1);
}

TEST(Vehtari2021, ConstantDrawsAreWorthTheirNumberAndTooShortChainsNothing) {
  const ConvergenceFigures constant = ConvergenceFiguresOf({std::vector<double>(50, 1.5)});
  for (double v : {constant.essBulk, constant.essTail, constant.essMean}) EXPECT_EQ(v, 50.0);
  EXPECT_TRUE(std::isnan(constant.rhat));
  EXPECT_TRUE(std::isnan(ConvergenceFiguresOf({{1, 2, 3, 4, 5}}).essMean));
  EXPECT_TRUE(std::isnan(ConvergenceFiguresOf({{1, 2, 3}}).rhat));
}

// Every figure of a parameter, bit for bit (NaN equal to NaN).
std::vector<std::uint64_t> FiguresOf(const ParameterSummary& s) {
  std::vector<std::uint64_t> bits;
  for (double v : {s.mean, s.sd, s.median, s.q025, s.q975, s.hpdLower, s.hpdUpper, s.essBulk, s.essTail, s.essMean,
                   s.mcseMean, s.gewekeZ, s.acLag1, s.acLag10, s.acLag50, s.rhat})
    bits.push_back(std::bit_cast<std::uint64_t>(v));
  for (double v : s.gewekeByChain) bits.push_back(std::bit_cast<std::uint64_t>(v));
  return bits;
}

// A thread summarises parameter after parameter in one working buffer:
// parameters of other lengths, numbers of chains and spreads in turn give
// the figures each gives alone on a thread of its own.
TEST(Vehtari2021, ParametersSummarisedInTurnGiveTheirFiguresAlone) {
  const auto parameter = [](std::vector<std::vector<double>> chains) {
    ParameterDraws p;
    p.name = "x";
    p.chains = std::move(chains);
    return p;
  };
  std::vector<double> trending = Ar1Series(3000, 0.5, 21);
  for (std::size_t i = 0; i < trending.size(); ++i) trending[i] += 3.0 * double(i) / 3000.0;
  const std::vector<ParameterDraws> parameters = {
      parameter({Ar1Series(4000, 0.9, 1), Ar1Series(4000, 0.9, 2), Ar1Series(4000, 0.9, 3)}),
      parameter({trending}),
      parameter({Ar1Series(2500, 0.3, 4), Ar1Series(1800, 0.3, 5)}),  // chains of unequal length
      parameter({DrawsOfEveryKind(600, 6), DrawsOfEveryKind(600, 7)}),
      parameter({std::vector<double>(500, 2.5), std::vector<double>(500, 2.5)}),
      parameter({Ar1Series(4000, 0.2, 8), Ar1Series(4000, 0.2, 9), Ar1Series(4000, 0.2, 10)}),
  };
  std::vector<std::vector<std::uint64_t>> inTurn, alone;
  for (const ParameterDraws& p : parameters) inTurn.push_back(FiguresOf(SummariseParameter(p)));
  for (const ParameterDraws& p : parameters) {
    std::thread own([&] { alone.push_back(FiguresOf(SummariseParameter(p))); });
    own.join();
  }
  for (std::size_t k = 0; k < parameters.size(); ++k) EXPECT_EQ(inTurn[k], alone[k]) << "parameter " << k;
}

}  // namespace
}  // namespace summary
