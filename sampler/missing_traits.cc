/*
 * Builds per pattern of observed traits the index lists of observed and missing traits, then, from
 * R0, the regression of missing on observed traits and the lower Cholesky factor of their
 * conditional covariance. MakeMissingPattern must run first, since PrepareMissingPattern reads its
 * lists; PrepareMissingPattern then fills the two matrices that ImputeMissing reads.
 */
#include "sampler/missing_traits.h"

#include "io/user_error.h"

// Traits are listed in increasing order by bit: observed = 0b101 with 3 traits gives
// observedTraits {0, 2} and missingTraits {1}.
MissingPattern MakeMissingPattern(TraitPattern observed, int traits) {
  MissingPattern p;
  p.observed = observed;
  for (int t = 0; t < traits; ++t) {
    if ((observed >> t) & 1u) {
      p.observedTraits[std::size_t(p.nobserved++)] = t;
    } else {
      p.missingTraits[std::size_t(p.nmissing++)] = t;
    }
  }
  p.regression = ZeroTraitMatrix(traits);
  p.conditionalFactor = ZeroTraitMatrix(traits);
  return p;
}

void PrepareMissingPattern(MissingPattern& p, const TraitMatrix& r0) {
  const int no = p.nobserved, nm = p.nmissing;
  // With every trait observed nothing is imputed, so both matrices stay as MakeMissingPattern
  // zeroed them.
  if (nm == 0) return;
  // R_oo and its inverse; R_mo.
  TraitMatrix roo = ZeroTraitMatrix(no);
  for (int i = 0; i < no; ++i) {
    for (int j = 0; j < no; ++j) roo(i, j) = r0(p.observedTraits[std::size_t(i)], p.observedTraits[std::size_t(j)]);
  }
  TraitMatrix rooInverse = ZeroTraitMatrix(no);
  // With no trait observed the regression has no columns and the conditional covariance is R_mm
  // itself.
  if (no > 0) {
    TraitMatrix l;
    if (!CholeskyLower(roo, l)) InternalError("the residual covariance of the observed traits is not positive definite");
    rooInverse = InverseFromCholesky(l);
  }
  TraitMatrix regression = ZeroTraitMatrix(r0.n);
  for (int m = 0; m < nm; ++m) {
    for (int k = 0; k < no; ++k) {
      double s = 0.0;
      for (int j = 0; j < no; ++j) {
        s = s + r0(p.missingTraits[std::size_t(m)], p.observedTraits[std::size_t(j)]) * rooInverse(j, k);
      }
      regression(m, k) = s;
    }
  }
  // R_mm - (R_mo R_oo^-1) R_om, exactly symmetric.
  TraitMatrix conditional = ZeroTraitMatrix(nm);
  for (int a = 0; a < nm; ++a) {
    for (int b = 0; b <= a; ++b) {
      double s = r0(p.missingTraits[std::size_t(a)], p.missingTraits[std::size_t(b)]);
      for (int k = 0; k < no; ++k) s = s - regression(a, k) * r0(p.observedTraits[std::size_t(k)], p.missingTraits[std::size_t(b)]);
      conditional(a, b) = s;
      conditional(b, a) = s;
    }
  }
  TraitMatrix factor;
  if (!CholeskyLower(conditional, factor)) InternalError("the conditional covariance of missing traits is not positive definite");
  p.regression = regression;
  p.conditionalFactor = factor;
}
