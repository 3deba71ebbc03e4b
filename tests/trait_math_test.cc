// The mathematics of several traits: small matrices, the inverse Wishart
// draw, the draw of one position's T effects and the imputation of missing
// traits. The draws are checked against their known moments, within a few
// standard errors of the Monte Carlo mean (the generator is seeded, so the
// figures are the same at every run).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sampler/covariance_draws.h"
#include "sampler/covariance_priors.h"
#include "sampler/deviate_buffer.h"
#include "sampler/generators/xoshiro256.h"
#include "sampler/missing_traits.h"
#include "sampler/trait_block_draw.h"
#include "sampler/trait_matrix.h"

namespace {

TraitMatrix Symmetric(const std::vector<std::vector<double>>& rows) {
  TraitMatrix m = ZeroTraitMatrix(int(rows.size()));
  for (int i = 0; i < m.n; ++i)
    for (int j = 0; j < m.n; ++j) m(i, j) = rows[std::size_t(i)][std::size_t(j)];
  return m;
}

auto ExactSource(std::uint64_t stream) { return MakeDeviateBuffer(LongPeriodStream(2024.0, stream), 2048, DeviateKind::kExact); }

// Means and covariances of vectors, accumulated in one pass.
struct Moments {
  int n = 0;
  std::size_t count = 0;
  std::vector<double> sum, cross;
  explicit Moments(int dims) : n(dims), sum(std::size_t(dims)), cross(std::size_t(dims * dims)) {}
  void Add(const double* x) {
    ++count;
    for (int i = 0; i < n; ++i) {
      sum[std::size_t(i)] += x[i];
      for (int j = 0; j < n; ++j) cross[std::size_t(i * n + j)] += x[i] * x[j];
    }
  }
  double Mean(int i) const { return sum[std::size_t(i)] / double(count); }
  double Covariance(int i, int j) const { return cross[std::size_t(i * n + j)] / double(count) - Mean(i) * Mean(j); }
};

TEST(TraitMatrix, CholeskyInverseAndSolvesOfAWorkedMatrix) {
  const TraitMatrix a = Symmetric({{4, 2}, {2, 3}});
  TraitMatrix l;
  ASSERT_TRUE(CholeskyLower(a, l));
  EXPECT_EQ(l(0, 0), 2.0);
  EXPECT_EQ(l(1, 0), 1.0);
  EXPECT_EQ(l(0, 1), 0.0);
  EXPECT_EQ(l(1, 1), std::sqrt(2.0));
  const TraitMatrix inv = InverseFromCholesky(l);  // [3 -2; -2 4] / 8
  EXPECT_NEAR(inv(0, 0), 0.375, 1e-15);
  EXPECT_NEAR(inv(0, 1), -0.25, 1e-15);
  EXPECT_EQ(inv(0, 1), inv(1, 0));
  EXPECT_NEAR(inv(1, 1), 0.5, 1e-15);
  TraitVector c{6.0, 5.0};  // a x = c for x = (1, 1)
  SolveLower(l, c);
  SolveLowerTransposed(l, c);
  EXPECT_NEAR(c[0], 1.0, 1e-15);
  EXPECT_NEAR(c[1], 1.0, 1e-15);
  TraitMatrix singular = Symmetric({{1, 1}, {1, 1}});
  EXPECT_FALSE(CholeskyLower(singular, l));
  EXPECT_FALSE(CholeskyLower(Symmetric({{-1}}), l));
}

// Mean S / (nu - T - 1) and the element variances of the inverse Wishart
// [(nu-T+1) S_ij^2 + (nu-T-1) S_ii S_jj] / [(nu-T)(nu-T-1)^2 (nu-T-3)].
void CheckInverseWishartMoments(const TraitMatrix& s, double nu, int draws, std::uint64_t stream) {
  const int t = s.n;
  auto source = ExactSource(stream);
  Moments m(t * t);
  for (int k = 0; k < draws; ++k) {
    const TraitMatrix x = DrawInverseWishart(s, nu, source, "a test matrix");
    double flat[kMaxTraits * kMaxTraits];
    for (int i = 0; i < t; ++i)
      for (int j = 0; j < t; ++j) flat[i * t + j] = x(i, j);
    m.Add(flat);
    for (int i = 0; i < t; ++i)
      for (int j = 0; j < t; ++j) ASSERT_EQ(x(i, j), x(j, i));
  }
  const double p = t;
  for (int i = 0; i < t; ++i) {
    for (int j = 0; j < t; ++j) {
      const double mean = s(i, j) / (nu - p - 1);
      const double variance = ((nu - p + 1) * s(i, j) * s(i, j) + (nu - p - 1) * s(i, i) * s(j, j)) /
                              ((nu - p) * (nu - p - 1) * (nu - p - 1) * (nu - p - 3));
      const double se = std::sqrt(variance / draws);
      EXPECT_NEAR(m.Mean(i * t + j), mean, 4.5 * se) << "element " << i << "," << j << " of " << t << " traits";
      // The variance of a sample variance is about 2 variance^2 / draws for
      // normal-ish draws; these are skewed, so a looser 10 %.
      EXPECT_NEAR(m.Covariance(i * t + j, i * t + j), variance, 0.1 * variance) << "element " << i << "," << j;
    }
  }
}

TEST(InverseWishart, MomentsForOneTwoAndThreeTraits) {
  // (Degrees of freedom of 30 and more, as every model has: for small nu the
  // chi-square deviates of CHIN trim the far upper tail, see
  // sampler/covariance_draws.h, which shows in the variance first.)
  CheckInverseWishartMoments(Symmetric({{90.0}}), 32.0, 100000, 1);
  CheckInverseWishartMoments(Symmetric({{60.0, -24.0}, {-24.0, 45.0}}), 33.0, 100000, 2);
  CheckInverseWishartMoments(Symmetric({{60.0, 18.0, 9.0}, {18.0, 30.0, 6.0}, {9.0, 6.0, 15.0}}), 34.0, 100000, 3);
}

TEST(InverseWishart, OneTraitIsTheScaledInverseChiSquareOfTheSingleTraitChain) {
  // X = S / chi2(nu): the draw CHIN(S / nu, nu) gives, to rounding, from
  // the same numbers.
  auto a = ExactSource(7);
  auto b = ExactSource(7);
  for (int k = 0; k < 1000; ++k) {
    const double x = DrawInverseWishart(Symmetric({{30.0}}), 10.0, a, "VE")(0, 0);
    double y = 0.0;
    CHIN(3.0, 10.0, b, y);
    EXPECT_NEAR(x, y, 1e-12 * y);
  }
}

TEST(InverseWishart, ScaleThatIsNotPositiveDefiniteSaysWhichMatrix) {
  auto source = ExactSource(1);
  try {
    DrawInverseWishart(Symmetric({{1, 1}, {1, 1}}), 10.0, source, "G0");
    FAIL() << "no error";
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find("G0"), std::string::npos) << e.what();
  }
}

TEST(TraitBlockDraw, MeanAndCovarianceAreThoseOfTheFullConditional) {
  const TraitMatrix q = Symmetric({{5.0, 1.5, -1.0}, {1.5, 3.0, 0.5}, {-1.0, 0.5, 2.0}});
  const TraitVector c{2.0, -1.0, 0.5};
  TraitMatrix l;
  ASSERT_TRUE(CholeskyLower(q, l));
  const TraitMatrix covariance = InverseFromCholesky(l);
  const TraitVector mean = MultiplyTraits(covariance, c);
  const TraitVector bound{1e9, 1e9, 1e9};
  auto source = ExactSource(4);
  SamplerStats stats;
  Moments m(3);
  const int draws = 200000;
  for (int k = 0; k < draws; ++k) m.Add(DrawTraitBlock(q, c, bound, source, stats, 1).data());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(m.Mean(i), mean[std::size_t(i)], 4.5 * std::sqrt(covariance(i, i) / draws));
    for (int j = 0; j < 3; ++j) {
      const double sd = std::sqrt(covariance(i, i) * covariance(j, j));
      EXPECT_NEAR(m.Covariance(i, j), covariance(i, j), 0.01 * sd) << i << "," << j;
    }
  }
  EXPECT_EQ(stats.rejectedAttempts, 0);
}

TEST(TraitBlockDraw, DrawsOutsideABoundAreDrawnAgainWhole) {
  const TraitMatrix q = Symmetric({{1.0, 0.0}, {0.0, 1.0}});
  const TraitVector bound{0.5, 1e9};
  auto source = ExactSource(5);
  SamplerStats stats;
  for (int k = 0; k < 2000; ++k) {
    const TraitVector x = DrawTraitBlock(q, TraitVector{0.0, 0.0}, bound, source, stats, 1);
    ASSERT_LE(std::abs(x[0]), 0.5);
  }
  EXPECT_GT(stats.rejectedAttempts, 2000);  // P(|z| > 0.5) = 0.62
}

TEST(MissingTraits, ImputedValuesFollowTheConditionalNormalOfTheirPattern) {
  const TraitMatrix r0 = Symmetric({{2.0, 0.8, 0.5}, {0.8, 1.0, 0.3}, {0.5, 0.3, 1.5}});
  const double mu[3] = {1.0, -2.0, 0.5};
  const double observedY[3] = {2.5, 0.0, -1.0};
  // Pattern: trait 0 observed, traits 1 and 2 missing. The conditional mean
  // is mu_m + R_m0 / R_00 (y_0 - mu_0), the covariance R_mm - R_m0 R_0m / R_00.
  MissingPattern p = MakeMissingPattern(0b001, 3);
  EXPECT_EQ(p.nobserved, 1);
  EXPECT_EQ(p.nmissing, 2);
  PrepareMissingPattern(p, r0);
  auto source = ExactSource(6);
  Moments m(2);
  const int draws = 200000;
  for (int k = 0; k < draws; ++k) {
    double y[3] = {observedY[0], 99.0, 99.0};
    ImputeMissing(p, mu, y, source);
    ASSERT_EQ(y[0], observedY[0]);
    m.Add(y + 1);
  }
  const double d = observedY[0] - mu[0];
  const double mean1 = mu[1] + 0.8 / 2.0 * d, mean2 = mu[2] + 0.5 / 2.0 * d;
  const double v11 = 1.0 - 0.8 * 0.8 / 2.0, v22 = 1.5 - 0.5 * 0.5 / 2.0, v12 = 0.3 - 0.8 * 0.5 / 2.0;
  EXPECT_NEAR(m.Mean(0), mean1, 4.5 * std::sqrt(v11 / draws));
  EXPECT_NEAR(m.Mean(1), mean2, 4.5 * std::sqrt(v22 / draws));
  EXPECT_NEAR(m.Covariance(0, 0), v11, 0.01 * v11);
  EXPECT_NEAR(m.Covariance(1, 1), v22, 0.01 * v22);
  EXPECT_NEAR(m.Covariance(0, 1), v12, 0.01 * std::sqrt(v11 * v22));

  // Two observed, one missing: a regression on both.
  MissingPattern q = MakeMissingPattern(0b101, 3);
  PrepareMissingPattern(q, r0);
  // R_1o = (0.8, 0.3), R_oo = [2 0.5; 0.5 1.5]: beta = R_1o R_oo^-1.
  const double det = 2.0 * 1.5 - 0.25;
  const double b0 = (0.8 * 1.5 - 0.3 * 0.5) / det, b2 = (0.3 * 2.0 - 0.8 * 0.5) / det;
  EXPECT_NEAR(q.regression(0, 0), b0, 1e-15);
  EXPECT_NEAR(q.regression(0, 1), b2, 1e-15);
  const double v = 1.0 - (b0 * 0.8 + b2 * 0.3);
  EXPECT_NEAR(q.conditionalFactor(0, 0), std::sqrt(v), 1e-15);
}

TEST(CovariancePriors, ReadsUpperTrianglesAndWordsAndRefusesWhatIsNotAScaleMatrix) {
  CovariancePriors priors;
  EXPECT_EQ(DescribeCovariancePriors(priors), "");
  EXPECT_EQ(ParseCovariancePrior("VA=5,2,0.5,1", 2, priors), std::nullopt);
  ASSERT_TRUE(priors.additive);
  EXPECT_EQ(priors.additive->nu, 5.0);
  EXPECT_EQ(priors.additive->scale(0, 1), 0.5);
  EXPECT_EQ(priors.additive->scale(1, 0), 0.5);
  EXPECT_EQ(priors.additive->scale(1, 1), 1.0);
  EXPECT_EQ(ParseCovariancePrior("R0=4,1,0,1", 2, priors), std::nullopt);
  ASSERT_TRUE(priors.residual);
  EXPECT_EQ(ParseCovariancePrior("P0=flat", 2, priors), std::nullopt);
  EXPECT_EQ(DescribeCovariancePriors(priors), "VE=4,1,0,1 VA=5,2,0.5,1");
  CovariancePriors weak;
  EXPECT_EQ(ParseCovariancePrior("G0=weak", 2, weak), std::nullopt);
  EXPECT_EQ(DescribeCovariancePriors(weak), "VA=weak");
  struct Case {
    const char* text;
    const char* expected;
  };
  for (const Case& c :
       {Case{"VA=5,2,0.5", "upper triangle"}, Case{"VA=0,1,0,1", "nu above 0"}, Case{"VX=5,1,0,1", "NAME one of"},
        Case{"VPe=5,1,2,1", "not positive definite"}, Case{"VPe=5,1,x,1", "upper triangle"},
        Case{"VA=5,1,0,1", "given twice"}, Case{"VPe=weak", "given twice"},
        Case{"VE=flatter", "NAME=flat (p(V) = 1, the default), NAME=weak or NAME=half-t"}}) {
    const auto error = ParseCovariancePrior(c.text, 2, priors);
    ASSERT_TRUE(error) << c.text;
    EXPECT_NE(error->find(c.expected), std::string::npos) << c.text << ": " << *error;
  }
  // The full conditional: flat n - T - 1; with the prior n + nu and S + nu S0.
  const TraitMatrix s = Symmetric({{10, 1}, {1, 8}});
  const CovariancePriors resolved = ResolveCovariancePriors(priors, {20.0, 5.0});
  EXPECT_EQ(CovarianceFullConditional(s, 50, resolved.permanent.value()).nu, 47.0);
  const InverseWishartParameters p = CovarianceFullConditional(s, 50, resolved.additive.value());
  EXPECT_EQ(p.nu, 55.0);
  EXPECT_EQ(p.scale(0, 1), 1.0 + 5.0 * 0.5);
  // The default is flat: n - T - 1.
  EXPECT_EQ(CovarianceFullConditional(s, 50, ResolveCovariancePriors({}, {20.0, 5.0}).residual.value()).nu, 47.0);
  // The fewest records or animals: 2T + 1 under the flat prior, else 3.
  EXPECT_EQ(FewestCovarianceElements(3, {CovariancePriorKind::kFlat, 0.0, {}}), 7);
  EXPECT_EQ(FewestCovarianceElements(2, resolved.additive.value()), 3);
}

TEST(CovariancePriors, TheWeakPriorIsAnInverseWishartScaledByATenthOfEachObservedVariance) {
  // Two traits whose observed values vary 20 and 5: nu0 = T + 1 = 3,
  // S0 = diag(2, 0.5), for each matrix.
  CovariancePriors weak;
  for (const char* text : {"VE=weak", "VA=weak", "VPe=weak"})
    ASSERT_EQ(ParseCovariancePrior(text, 2, weak), std::nullopt);
  const CovariancePriors resolved = ResolveCovariancePriors(weak, {20.0, 5.0});
  for (const std::optional<CovariancePrior>& prior : {resolved.residual, resolved.additive, resolved.permanent}) {
    ASSERT_TRUE(prior);
    EXPECT_EQ(prior->kind, CovariancePriorKind::kInverseWishart);
    EXPECT_EQ(prior->nu, 3.0);
    EXPECT_EQ(prior->scale(0, 0), 2.0);
    EXPECT_EQ(prior->scale(0, 1), 0.0);
    EXPECT_EQ(prior->scale(1, 0), 0.0);
    EXPECT_EQ(prior->scale(1, 1), 0.5);
  }
  // Cross-products of 50 elements: inverse Wishart with n + T + 1 = 53
  // degrees of freedom and scale S + 3 S0.
  const TraitMatrix s = Symmetric({{10, 0}, {0, 8}});
  const InverseWishartParameters p = CovarianceFullConditional(s, 50, resolved.additive.value());
  EXPECT_EQ(p.nu, 53.0);
  EXPECT_EQ(p.scale(0, 0), 16.0);
  EXPECT_EQ(p.scale(0, 1), 0.0);
  EXPECT_EQ(p.scale(1, 1), 9.5);
  // The draw from it: with a diagonal scale the last trait's variance is
  // its scale over the last chi-square deviate, chi2(nu - T + 1) =
  // chi2(n + 2), drawn after chi2(53).
  auto draws = ExactSource(11);
  auto same = ExactSource(11);
  const TraitMatrix x = DrawInverseWishart(p.scale, p.nu, draws, "G0");
  ChiSquareDeviate(53.0, same);
  const double last = ChiSquareDeviate(52.0, same);
  EXPECT_NEAR(x(1, 1), 9.5 / last, 4e-16 * x(1, 1));
}

TEST(CovariancePriors, TheHalfTStepDrawsTheAuxiliaryVariancesFromTheCurrentMatrixThenTheMatrix) {
  // Two traits whose observed values vary 20 and 5: nu = 2, A_k = 10 SD,
  // so A^2 = (2000, 500).
  CovariancePriors halfT;
  ASSERT_EQ(ParseCovariancePrior("G0=half-t", 2, halfT), std::nullopt);
  EXPECT_EQ(DescribeCovariancePriors(halfT), "VA=half-t");
  const CovariancePrior prior = ResolveCovariancePriors(halfT, {20.0, 5.0}).additive.value();
  EXPECT_EQ(prior.kind, CovariancePriorKind::kHalfT);
  EXPECT_EQ(prior.nu, 2.0);
  EXPECT_EQ(prior.scale(0, 0), 2000.0);
  EXPECT_EQ(prior.scale(0, 1), 0.0);
  EXPECT_EQ(prior.scale(1, 1), 500.0);
  EXPECT_EQ(FewestCovarianceElements(3, ResolveCovariancePriors(halfT, {1.0, 1.0, 1.0}).additive.value()), 3);
  // 1/a_k | V ~ Gamma((nu + T)/2, nu (V^-1)_kk + 1/A_k^2): the diagonal of
  // the inverse, here (0.5, 1), not 1 / V_kk.
  const TraitMatrix current = Symmetric({{4, 2}, {2, 2}});
  const TraitVector rates = HalfTInverseARates(current, prior);
  EXPECT_EQ(rates[0], 2.0 * 0.5 + 1.0 / 2000.0);
  EXPECT_EQ(rates[1], 2.0 * 1.0 + 1.0 / 500.0);
  // The step: first 1/a_1, 1/a_2, each chi2(nu + T = 4) / (2 rate) from 4
  // normal deviates, then the inverse Wishart with n + nu + T - 1 = 53
  // degrees of freedom and scale S + 2 nu diag(1/a).
  const TraitMatrix s = Symmetric({{10, 1}, {1, 8}});
  auto draws = ExactSource(12);
  auto same = ExactSource(12);
  const TraitMatrix x = DrawCovarianceStep(s, 50, prior, current, draws, "G0");
  TraitVector inverseA{};
  for (int k = 0; k < 2; ++k) {
    double chi2 = 0.0;
    for (int i = 0; i < 4; ++i) {
      const double z = XNOR(same);
      chi2 = chi2 + z * z;
    }
    inverseA[std::size_t(k)] = chi2 / (2.0 * rates[std::size_t(k)]);
  }
  const InverseWishartParameters p = CovarianceFullConditional(s, 50, prior, inverseA);
  EXPECT_EQ(p.nu, 53.0);
  EXPECT_EQ(p.scale(0, 0), 10.0 + 4.0 * inverseA[0]);
  EXPECT_EQ(p.scale(0, 1), 1.0);
  EXPECT_EQ(p.scale(1, 0), 1.0);
  EXPECT_EQ(p.scale(1, 1), 8.0 + 4.0 * inverseA[1]);
  const TraitMatrix expected = DrawInverseWishart(p.scale, p.nu, same, "G0");
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(x(i, j), expected(i, j)) << i << "," << j;
  // Both took the same number of deviates.
  EXPECT_EQ(NextUniform(draws), NextUniform(same));
  // Under every other prior the step is the inverse Wishart draw alone.
  const CovariancePrior flat = ResolveCovariancePriors({}, {20.0, 5.0}).additive.value();
  auto plain = ExactSource(13);
  auto plainSame = ExactSource(13);
  const TraitMatrix y = DrawCovarianceStep(s, 50, flat, current, plain, "G0");
  const TraitMatrix yExpected = DrawInverseWishart(s, 47.0, plainSame, "G0");
  EXPECT_EQ(y(0, 0), yExpected(0, 0));
  EXPECT_EQ(y(0, 1), yExpected(0, 1));
  EXPECT_EQ(NextUniform(plain), NextUniform(plainSame));
}

// An inverse Wishart draw for whole degrees of freedom with exact
// chi-square deviates (sums of squared normals): the chain's own draw takes
// them from CHIN, whose window trims the few degrees of freedom a prior
// alone has.
template <typename Generator>
TraitMatrix InverseWishartOfWholeDegrees(const TraitMatrix& scale, int nu, Generator& generator) {
  TraitMatrix u;
  EXPECT_TRUE(CholeskyLower(scale, u));
  TraitMatrix a = ZeroTraitMatrix(scale.n);
  for (int i = 0; i < scale.n; ++i) a(i, i) = std::sqrt(ChiSquareFromNormals(nu - i, generator));
  for (int i = 1; i < scale.n; ++i)
    for (int j = 0; j < i; ++j) a(i, j) = XNOR(generator);
  const TraitMatrix ainv = InverseLower(a);
  TraitMatrix v = ZeroTraitMatrix(scale.n);
  for (int i = 0; i < scale.n; ++i)
    for (int j = 0; j < scale.n; ++j)
      for (int k = 0; k <= i && k <= j; ++k) v(i, j) = v(i, j) + u(i, k) * ainv(j, k);
  return TimesOwnTranspose(v);
}

TEST(CovariancePriors, TheHalfTConditionalsWithoutDataKeepHalfTStandardDeviationsAndUniformCorrelations) {
  // With no elements (S = 0, n = 0) alternating a | V and V | a samples
  // the prior: sqrt(V_kk) / A_k is half-t with 2 degrees of freedom, below
  // 1 with probability 1 / sqrt(3), and the correlation is uniform on
  // -1 .. 1 (mean square 1/3, below -1/2 a quarter of the time). A wrong
  // rate (1 / V_kk for (V^-1)_kk, a factor 2 lost) moves these by far more
  // than the tolerances (about 5 Monte Carlo standard errors).
  CovariancePriors priors;
  ASSERT_EQ(ParseCovariancePrior("VA=half-t", 2, priors), std::nullopt);
  const CovariancePrior prior = ResolveCovariancePriors(priors, {0.01, 0.04}).additive.value();  // A = (1, 2)
  auto source = ExactSource(14);
  TraitMatrix v = Symmetric({{1, 0}, {0, 1}});
  const int draws = 200000;
  int below1 = 0, below2 = 0, lowCorrelation = 0;
  double squares = 0.0;
  for (int k = 0; k < draws; ++k) {
    const TraitVector rates = HalfTInverseARates(v, prior);
    TraitVector inverseA{};
    for (int t = 0; t < 2; ++t) inverseA[std::size_t(t)] = ChiSquareFromNormals(4, source) / (2.0 * rates[std::size_t(t)]);
    const InverseWishartParameters p = CovarianceFullConditional(ZeroTraitMatrix(2), 0, prior, inverseA);
    v = InverseWishartOfWholeDegrees(p.scale, int(p.nu), source);
    below1 += std::sqrt(v(0, 0)) < 1.0;
    below2 += std::sqrt(v(1, 1)) < 2.0;
    const double r = v(0, 1) / std::sqrt(v(0, 0) * v(1, 1));
    squares += r * r;
    lowCorrelation += r < -0.5;
  }
  EXPECT_NEAR(double(below1) / draws, 1.0 / std::sqrt(3.0), 0.015);
  EXPECT_NEAR(double(below2) / draws, 1.0 / std::sqrt(3.0), 0.015);
  EXPECT_NEAR(squares / draws, 1.0 / 3.0, 0.01);
  EXPECT_NEAR(double(lowCorrelation) / draws, 0.25, 0.015);
}

}  // namespace
