#pragma once
// Priors of the covariance matrices of several traits: R0 (residual), G0
// (additive genetic) and P0 (permanent environmental), each T x T.
//
// With the sum of cross-products S (T x T) of n elements (records, pedigree
// animals, animals with records) the likelihood is
// |V|^-(n/2) exp(-tr(V^-1 S) / 2). Every prior here has the form
// |V|^-((nu0 + T + 1)/2) exp(-nu0 tr(V^-1 S0) / 2), so the full conditional
// is inverse Wishart with scale S + nu0 S0 and n + nu0 degrees of freedom,
// the density |V|^-((nu + T + 1)/2) exp(-tr(V^-1 S)/2); the draw needs
// nu > T - 1. Under an inverse Wishart (S, nu) each variance V_ii is
// S_ii / chi2(nu - T + 1).
//
// "flat", p(V) = 1 (nu0 = -(T + 1), S0 = 0), the default: n - T - 1 degrees
// of freedom, so each variance is S_ii / chi2(n - 2T) where one trait's flat
// prior gives S_ii / chi2(n - 2): 2T - 2 degrees of freedom fewer, a pull
// upwards on a weakly identified variance that grows with T. Its posterior
// is proper once n > 2T + 1 (the run refuses fewer). With one trait it is
// the single-trait chain's flat prior.
//
// "weak": the proper inverse Wishart with nu0 = T + 1 and S0 diagonal, each
// trait's element a tenth of the variance of its observed values (the same
// S0 for R0, G0 and P0). The full conditional has n + T + 1 degrees of
// freedom and scale S + (T + 1) S0, so each variance is
// (S_ii + (T + 1) S0_ii) / chi2(n + 2) whatever T; nu0 = T + 1 makes the
// prior's marginal of every correlation uniform on -1 .. 1. It removes the
// flat prior's pull on large variances but adds (T + 1) S0_ii, an amount
// tied to the trait's whole variance, which pulls a small weakly identified
// variance far up; hence not the default.
//
// Improper priors |V|^-k between the two cannot help: near a singular G0 or
// P0 |V|^-k grows like the smallest eigenvalue to the -k while the
// likelihood with the effects integrated out stays bounded, so the
// posterior is proper only for k < 1, which recovers fewer than 2 of the
// 2T - 2 degrees of freedom the flat prior loses; |V|^-(T-1), each variance
// S_ii / chi2(n - 2), lets P0 collapse to a singular matrix.
//
// "half-t" (Huang & Wand 2013): each standard deviation sqrt(V_kk) has a
// half-t prior with nu = 2 degrees of freedom and scale A_k, and with
// nu = 2 every correlation is uniform on -1 .. 1 in the prior. It is the
// inverse Wishart IW(nu + T - 1, 2 nu diag(1/a)) given auxiliary variances
// a_k ~ IG(1/2, 1/A_k^2), so it is conjugate given a:
//   a_k | V ~ IG((nu + T)/2, nu (V^-1)_kk + 1/A_k^2)   (shape, rate),
//   V | a, S ~ IW(n + nu + T - 1, S + 2 nu diag(1/a)).
// The sweep draws a from V's current value just before V's own draw (a is
// not carried between sweeps, so nothing is added to a chain's state); the
// two draws together leave the posterior of V invariant. A_k is ten times
// the standard deviation of trait k's observed values: scale-free, and over
// 0 .. SD(y) the half-t density of a standard deviation falls by less than
// 1 %, so the prior is close to flat on every standard deviation the data
// can have. Its added scale 2 nu / a_k is about (nu + T) / (V^-1)_kk, a few
// times the component's own (partial) variance, where "weak" adds a share
// of the trait's whole variance; the degrees of freedom are n + 2 for each
// variance as under "weak".
//
// An inverse Wishart prior with nu0 > 0 degrees of freedom and a positive
// definite scale matrix S0 ("--prior VA=nu0,s11,s12,...,sTT") is the
// conjugate prior given by the user. For one trait it is the scaled inverse
// chi-square prior (nu0, S2) of "--prior VA=nu0,S2"; its mean is
// nu0 S0 / (nu0 - T - 1) for nu0 > T + 1, and nu0 counts as that many
// observations of the matrix.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sampler/trait_matrix.h"

enum class CovariancePriorKind { kWeak, kFlat, kInverseWishart, kHalfT };

// The prior of one matrix.
struct CovariancePrior {
  CovariancePriorKind kind = CovariancePriorKind::kInverseWishart;
  double nu = 0.0;    // inverse Wishart: degrees of freedom, > 0; half-t: its nu
  TraitMatrix scale;  // inverse Wishart: S0, positive definite; half-t (resolved): diag(A_k^2)
};

struct CovariancePriors {
  // R0, G0, P0; empty: the default, flat.
  std::optional<CovariancePrior> residual, additive, permanent;
};

// The words that name a prior of a matrix in place of nu and S0.
inline constexpr std::string_view kFlatPrior = "flat";  // the default
inline constexpr std::string_view kWeakPrior = "weak";
inline constexpr std::string_view kHalfTPrior = "half-t";

// The share of a trait's observed variance on S0's diagonal for "weak".
inline constexpr double kWeakPriorShare = 0.1;

// The degrees of freedom of the half-t prior, and its scale A_k in standard
// deviations of trait k's observed values.
inline constexpr double kHalfTDegrees = 2.0;
inline constexpr double kHalfTScaleInStandardDeviations = 10.0;

// True when `text` ("VA=flat") names a prior of a matrix by its word.
bool NamesCovariancePrior(std::string_view text);

// Reads one command-line prior "VA=nu,s11,s12,...,sTT", "VA=flat",
// "VA=weak" or "VA=half-t" (VE or R0, VA or G0, VPe or P0) for `traits` traits into
// `priors`: nu above 0, then the upper triangle of S0 row by row, positive
// definite. Returns an error message for the user, or nothing when it was
// read.
std::optional<std::string> ParseCovariancePrior(std::string_view text, int traits, CovariancePriors& priors);

// "flat", "weak", "half-t" or "4,1,0.2,1": one matrix's prior (empty: the default,
// flat).
std::string DescribeCovariancePrior(const std::optional<CovariancePrior>& prior);

// "VE=weak VA=4,1,0.2,1" for the run's records: the matrices whose prior is
// not flat; empty when all are.
std::string DescribeCovariancePriors(const CovariancePriors& priors);

// The priors a chain samples with: "weak" made inverse Wishart and
// "half-t" given its scales A_k^2, both from the variance of each trait's
// observed values (`observationVariances`, one per trait), "flat" and the
// given inverse Wishart priors as they are. Every slot is filled.
CovariancePriors ResolveCovariancePriors(const CovariancePriors& priors,
                                         const std::vector<double>& observationVariances);

// The scale and degrees of freedom of V | rest for the cross-products s of
// n elements (s.n traits) under a resolved prior. Under the half-t prior
// `inverseA` holds 1/a_k, drawn given V's current value
// (HalfTInverseARates); the degrees of freedom do not depend on it, so the
// counts that need only those may leave it zero. Other priors ignore it.
struct InverseWishartParameters {
  TraitMatrix scale;
  double nu = 0.0;
};
InverseWishartParameters CovarianceFullConditional(const TraitMatrix& s, std::int32_t n, const CovariancePrior& prior,
                                                   const TraitVector& inverseA = {});

// The rates of 1/a_k | V ~ Gamma((nu + T)/2, rate_k) under the half-t
// prior, rate_k = nu (V^-1)_kk + 1/A_k^2, for V (`current`, positive
// definite) and the resolved prior.
TraitVector HalfTInverseARates(const TraitMatrix& current, const CovariancePrior& prior);

// The fewest elements for which the full conditional under a resolved prior
// is defined (more than T - 1 degrees of freedom), and never fewer than 3.
std::int32_t FewestCovarianceElements(int traits, const CovariancePrior& prior);
