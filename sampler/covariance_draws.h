#pragma once
// Draws of a covariance matrix from an inverse Wishart distribution, made
// from the deviates every chain already draws: chi-square variables from the
// scaled inverse chi-square routine CHIN and standard normals from XNOR, so
// the draw follows the chain's generator and its normal deviates (exact with
// --deviates exact).
//
// Construction (Bartlett 1933; e.g. Sawyer's or Odell & Feiveson's
// algorithm). For X ~ inverse Wishart with scale S and nu degrees of freedom
// (density |X|^-((nu + T + 1)/2) exp(-tr(X^-1 S)/2), nu > T - 1):
//  1. S = U U', U the lower Cholesky factor.
//  2. A lower triangular: A(i, i) = sqrt(c_i), c_i ~ chi2(nu - i) for
//     i = 0 .. T-1, then A(i, j) ~ N(0, 1) for j < i, row by row. Then
//     A A' ~ Wishart(nu, I).
//  3. W = U^-T A A' U^-1 ~ Wishart(nu, S^-1) (any M with M M' = S^-1 gives
//     M A A' M' ~ Wishart(nu, S^-1); M = U^-T), so
//     X = W^-1 = U A^-T A^-1 U' = V V' with V = U A^-T.
// chi2(k) comes from CHIN with scale 1: CHIN(1, k) is k / chi2(k), so
// chi2(k) = k / CHIN(1, k). For one trait X = S / chi2(nu), the scaled
// inverse chi-square draw of the single-trait chain, with its one
// approximation: CHIN proposes within 14 / sqrt(k) of its scale, so
// chi2(k) below about k / (1 + 14 / sqrt(k)) is never drawn. For the degrees
// of freedom of a model (records and animals, hundreds and more) that trims
// nothing measurable (k = 100: chi2 below 42, probability 2e-9); below
// about 30 it thins the upper tail of the inverse Wishart, which shows in
// its variance first (k = 12: 10 % too small).
#include <cmath>
#include <string>
#include <string_view>

#include "io/user_error.h"
#include "sampler/covariance_priors.h"
#include "sampler/deviates.h"
#include "sampler/trait_matrix.h"

// One chi-square deviate with k > 0 degrees of freedom.
template <typename Generator>
double ChiSquareDeviate(double k, Generator& generator) {
  double x = 0.0;
  CHIN(1.0, k, generator, x);
  return k / x;
}

// X ~ inverse Wishart(scale, nu). `what` names the matrix in the message
// when the scale is not positive definite (a trait without variation); a
// view, so that the sweep's literal names build no string every sweep.
template <typename Generator>
TraitMatrix DrawInverseWishart(const TraitMatrix& scale, double nu, Generator& generator, std::string_view what) {
  const int t = scale.n;
  TraitMatrix u;
  if (!CholeskyLower(scale, u)) {
    throw UserError("the sums of cross-products behind " + std::string(what) +
                   " are not positive definite, so its draw is not defined: a trait whose effects or residuals do "
                   "not vary, or two traits that are copies of each other; leave such a trait out");
  }
  if (!(nu > double(t) - 1.0)) {
    InternalError("inverse Wishart draw with " + std::to_string(nu) + " degrees of freedom for " +
                  std::to_string(t) + " traits");
  }
  TraitMatrix a = ZeroTraitMatrix(t);
  for (int i = 0; i < t; ++i) a(i, i) = std::sqrt(ChiSquareDeviate(nu - double(i), generator));
  for (int i = 1; i < t; ++i) {
    for (int j = 0; j < i; ++j) a(i, j) = XNOR(generator);
  }
  const TraitMatrix ainv = InverseLower(a);
  // V = U A^-T: lower times upper triangular, V(i, j) = sum over
  // k <= min(i, j) of U(i, k) A^-1(j, k).
  TraitMatrix v = ZeroTraitMatrix(t);
  for (int i = 0; i < t; ++i) {
    for (int j = 0; j < t; ++j) {
      double s = 0.0;
      for (int k = 0; k <= i && k <= j; ++k) s = s + u(i, k) * ainv(j, k);
      v(i, j) = s;
    }
  }
  return TimesOwnTranspose(v);
}

// chi2(k) for a whole k as the sum of k squared normal deviates. The
// half-t step needs chi2(nu + T), 4 or 5 degrees of freedom with 2 or 3
// traits, where CHIN's proposal window would leave out the lower tail
// (k = 4: chi2 below 0.5, 2.6 % of it); this way it is exact but for the
// normal deviates' own approximation.
template <typename Generator>
double ChiSquareFromNormals(int k, Generator& generator) {
  double sum = 0.0;
  for (int i = 0; i < k; ++i) {
    const double z = XNOR(generator);
    sum = sum + z * z;
  }
  return sum;
}

// One matrix's step of the sweep: its draw from the full conditional under
// a resolved prior, from its cross-products s of n elements and, for the
// half-t prior, its current value. The deviates, in this order:
//  1. half-t prior only: 1/a_k | current for k = 1 .. T in trait order,
//     each Gamma((nu + T)/2, rate_k) = chi2(nu + T) / (2 rate_k), the
//     chi-square from nu + T normal deviates;
//  2. the inverse Wishart draw (T chi-square deviates, then T (T - 1) / 2
//     normal deviates), as under every prior.
template <typename Generator>
TraitMatrix DrawCovarianceStep(const TraitMatrix& s, std::int32_t n, const CovariancePrior& prior,
                               const TraitMatrix& current, Generator& generator, std::string_view what) {
  TraitVector inverseA{};
  if (prior.kind == CovariancePriorKind::kHalfT) {
    const TraitVector rates = HalfTInverseARates(current, prior);
    const int degrees = int(prior.nu) + s.n;
    for (int k = 0; k < s.n; ++k)
      inverseA[std::size_t(k)] = ChiSquareFromNormals(degrees, generator) / (2.0 * rates[std::size_t(k)]);
  }
  const InverseWishartParameters p = CovarianceFullConditional(s, n, prior, inverseA);
  return DrawInverseWishart(p.scale, p.nu, generator, what);
}
