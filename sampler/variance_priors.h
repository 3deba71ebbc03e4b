#pragma once
// Priors of the three variances. The default is the flat prior p(V) = 1,
// under which a sum of squares S over n elements gives the full conditional
//   V | rest ~ S / chi2(n - 2):  scale S / (n - 2), n - 2 degrees of freedom.
// A scaled inverse chi-square prior with nu0 degrees of freedom and scale S0,
//   p(V) ~ V^-(nu0/2 + 1) exp(-nu0 S0 / (2 V)),
// multiplies the likelihood V^-(n/2) exp(-S / (2 V)) into the conjugate
//   V | rest ~ (S + nu0 S0) / chi2(n + nu0):
//   scale (S + nu0 S0) / (n + nu0), n + nu0 degrees of freedom.
// (The flat prior is the limit nu0 = -2, S0 = 0; it keeps its own formula so
// that default chains keep every bit.) The prior mean is nu0 S0 / (nu0 - 2)
// for nu0 > 2; nu0 is worth that many observations of the variance.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ScaledInverseChiSquare {
  double nu = 0.0;  // degrees of freedom, > 0
  double s2 = 0.0;  // scale, > 0
};

// The prior of the variance of random effect K ("Vef<K>").
struct RandomEffectPrior {
  std::int32_t effect = 0;  // K, the effect's number in the dialogue
  ScaledInverseChiSquare prior;
};

struct VariancePriors {
  std::optional<ScaledInverseChiSquare> ve, va, vpe;  // empty: flat
  std::vector<RandomEffectPrior> vef;                 // as given; an effect not listed: flat
};

// The prior of the variance of random effect `effect`; empty: flat.
std::optional<ScaledInverseChiSquare> PriorOfRandomEffect(const VariancePriors& priors, std::int32_t effect);

// The name of the variance of random effect `effect`: "Vef3".
std::string RandomEffectVarianceName(std::int32_t effect);

// Reads one command-line prior "VE=nu,S2" (or VA, VPe, Vef<K>) into
// `priors`. Returns an error message for the user, or nothing when it was
// read.
std::optional<std::string> ParsePrior(std::string_view text, VariancePriors& priors);

// "VE=4,1.5 VA=... Vef3=..." for the run's records; empty when all are flat.
std::string DescribePriors(const VariancePriors& priors);

// The scale and degrees of freedom of V | rest for the sum of squares s over
// n elements.
struct ChiSquareParameters {
  double scale;
  double nu;
};
inline ChiSquareParameters FullConditional(double s, std::int32_t n,
                                           const std::optional<ScaledInverseChiSquare>& prior) {
  if (!prior) {
    const double nu = double(n - 2);
    return {s / nu, nu};
  }
  const double nu = double(n) + prior->nu;
  return {(s + prior->nu * prior->s2) / nu, nu};
}
