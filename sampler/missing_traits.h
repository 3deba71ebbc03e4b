#pragma once
// Missing observations of a record with several traits, imputed from their
// conditional normal distribution given the record's observed traits (data
// augmentation): with the record's expectation mu (its fixed part and its
// animal's additive and permanent effects, per trait) and the residual
// covariance R0, split into observed (o) and missing (m) traits,
//   y_m | y_o ~ N(mu_m + R_mo R_oo^-1 (y_o - mu_o), R_mm - R_mo R_oo^-1 R_om).
// Completed this way every record has all traits, and the equations keep the
// structure of complete data. The regression R_mo R_oo^-1 and the Cholesky
// factor of the conditional covariance depend only on which traits are
// observed, so they are formed once per pattern and sweep.
#include <cstdint>
#include <vector>

#include "sampler/deviates.h"
#include "sampler/trait_matrix.h"

// Which traits a record has: bit t set when trait t (0-based) is observed.
using TraitPattern = std::uint32_t;

struct MissingPattern {
  TraitPattern observed = 0;
  int nobserved = 0, nmissing = 0;
  std::array<int, kMaxTraits> observedTraits{}, missingTraits{};
  // Formed from R0 every sweep: the regression (nmissing x nobserved, in
  // the first rows and columns) and the lower Cholesky factor of the
  // conditional covariance (nmissing x nmissing).
  TraitMatrix regression;
  TraitMatrix conditionalFactor;
};

// The pattern's trait lists, for `traits` traits.
MissingPattern MakeMissingPattern(TraitPattern observed, int traits);

// Forms the regression and the conditional factor from R0.
void PrepareMissingPattern(MissingPattern& pattern, const TraitMatrix& r0);

// Fills y's missing traits from mu and the observed ones: one standard
// normal deviate per missing trait, in trait order.
template <typename Generator>
void ImputeMissing(const MissingPattern& p, const double* mu, double* y, Generator& generator) {
  TraitVector deviation{};
  for (int k = 0; k < p.nobserved; ++k) {
    const int t = p.observedTraits[std::size_t(k)];
    deviation[std::size_t(k)] = y[t] - mu[t];
  }
  TraitVector z{};
  for (int k = 0; k < p.nmissing; ++k) z[std::size_t(k)] = XNOR(generator);
  for (int m = 0; m < p.nmissing; ++m) {
    double v = mu[p.missingTraits[std::size_t(m)]];
    for (int k = 0; k < p.nobserved; ++k) v = v + p.regression(m, k) * deviation[std::size_t(k)];
    for (int k = 0; k <= m; ++k) v = v + p.conditionalFactor(m, k) * z[std::size_t(k)];
    y[p.missingTraits[std::size_t(m)]] = v;
  }
}
