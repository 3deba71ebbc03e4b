#pragma once
// Priors of the covariance matrices of several traits: R0 (residual), G0
// (additive genetic) and P0 (permanent environmental), each T x T.
//
// The default is the flat prior p(V) = 1 on the positive definite matrices.
// With the sum of cross-products S (T x T) of n elements (records, pedigree
// animals, animals with records) the likelihood is
// |V|^-(n/2) exp(-tr(V^-1 S) / 2), so the full conditional is inverse
// Wishart with scale S and n - T - 1 degrees of freedom, the density
// |V|^-((nu + T + 1)/2) exp(-tr(V^-1 S)/2). For one trait this is the
// scaled inverse chi-square S / chi2(n - 2) of the single-trait chain. It is
// a proper distribution (with a mean) once n > 2T + 1, which every model with
// more records and animals than a handful per trait meets; the run refuses
// models with n <= 2T, where the draw is not defined.
//
// An inverse Wishart prior with nu0 degrees of freedom and scale matrix S0
// ("--prior VA=nu0,s11,s12,...,sTT"), density
// |V|^-((nu0 + T + 1)/2) exp(-nu0 tr(V^-1 S0) / 2), is conjugate: the full
// conditional is inverse Wishart with scale S + nu0 S0 and n + nu0 degrees
// of freedom. For one trait it is the scaled inverse chi-square prior
// (nu0, S2) of "--prior VA=nu0,S2"; its mean is nu0 S0 / (nu0 - T - 1) for
// nu0 > T + 1, and nu0 counts as that many observations of the matrix.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sampler/trait_matrix.h"

struct InverseWishartPrior {
  double nu = 0.0;    // degrees of freedom, > 0
  TraitMatrix scale;  // S0, positive definite
};

struct CovariancePriors {
  std::optional<InverseWishartPrior> residual, additive, permanent;  // R0, G0, P0; empty: flat
};

// Reads one command-line prior "VA=nu,s11,s12,...,sTT" (VE or R0, VA or G0,
// VPe or P0) for `traits` traits into `priors`: nu above 0, then the upper
// triangle of S0 row by row, positive definite. Returns an error message for
// the user, or nothing when it was read.
std::optional<std::string> ParseCovariancePrior(std::string_view text, int traits, CovariancePriors& priors);

// "VE=4,1,0.2,1 ..." for the run's records; empty when all are flat.
std::string DescribeCovariancePriors(const CovariancePriors& priors);

// The scale and degrees of freedom of V | rest for the cross-products s of
// n elements.
struct InverseWishartParameters {
  TraitMatrix scale;
  double nu = 0.0;
};
InverseWishartParameters CovarianceFullConditional(const TraitMatrix& s, std::int32_t n,
                                                   const std::optional<InverseWishartPrior>& prior);
