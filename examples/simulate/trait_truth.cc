/*
 * Builds the true covariance matrices of a simulation with several traits and draws correlated
 * breeding values and permanent effects from them. CovariancesOf fills each full symmetric matrix
 * from an option's upper triangle or from the defaults, and refuses any matrix that has no
 * Cholesky factor. DrawTraitTruth multiplies independent standard vectors by that lower factor L,
 * so the results have covariance L times L transposed. The pedigree's own breeding values serve as
 * the first standard vector, and the rng is used in a fixed order: the extra breeding-value
 * vectors, each trait's effects, then one permanent vector per animal with records.
 */
#include "trait_truth.h"

#include <string>

namespace simulate {

namespace {

// The upper triangle row by row, or `diagonal` with correlation `r`.
TraitMatrix MatrixOf(const std::vector<double>& upper, int traits, double diagonal, double r, const char* option) {
  TraitMatrix m = ZeroTraitMatrix(traits);
  std::size_t k = 0;
  for (int i = 0; i < traits; ++i) {
    for (int j = i; j < traits; ++j) {
      // Values come from upper in row order; with 3 traits, k = 0..5 fills (0,0), (0,1), (0,2),
      // (1,1), (1,2), (2,2). With no values given, VA 2 and r 0.5 give 2 on the diagonal and 1 off
      // it.
      const double v = upper.empty() ? (i == j ? diagonal : r * diagonal) : upper[k++];
      m(i, j) = v;
      m(j, i) = v;
    }
  }
  TraitMatrix l;
  // The factor is computed here only to test that the matrix is positive definite. The matrix
  // itself is returned, and DrawTraitTruth factors it again.
  if (!CholeskyLower(m, l))
    throw UsageError(std::string("option ") + option +
                      ": the matrix is not positive definite (every variance above 0, every correlation it implies "
                      "within -1 .. 1, and together consistent)");
  return m;
}

// Called only on matrices that MatrixOf has already accepted, so the factorisation succeeds.
TraitMatrix Factor(const TraitMatrix& m) {
  TraitMatrix l;
  CholeskyLower(m, l);
  return l;
}

}  // namespace

TraitCovariances CovariancesOf(const SimulateOptions& o) {
  return TraitCovariances{MatrixOf(o.g0, o.traits, o.va, 0.5, "--g0"), MatrixOf(o.p0, o.traits, o.vpe, 0.3, "--p0"),
                          MatrixOf(o.r0, o.traits, o.ve, 0.2, "--r0")};
}

std::vector<double> CorrelatedNormals(const TraitMatrix& factor, RandomSource& rng) {
  std::vector<double> z(std::size_t(factor.n)), y(std::size_t(factor.n), 0.0);
  for (double& v : z) v = StandardNormal(rng);
  // Only the lower triangle is used: with 2 traits, y0 = L00 z0 and y1 = L10 z0 + L11 z1.
  for (int i = 0; i < factor.n; ++i)
    for (int k = 0; k <= i; ++k) y[std::size_t(i)] += factor(i, k) * z[std::size_t(k)];
  return y;
}

TraitTruth DrawTraitTruth(const SimulateOptions& options, const SimulatedPedigree& pedigree, RandomSource& rng) {
  const int traits = options.traits;
  TraitTruth truth;
  truth.covariances = CovariancesOf(options);
  // Standard breeding values: the pedigree's, then one more vector per trait.
  std::vector<std::vector<double>> standard{pedigree.breedingValue};
  for (int t = 1; t < traits; ++t) standard.push_back(StandardBreedingValues(pedigree, options.sires > 0, rng));
  const TraitMatrix g = Factor(truth.covariances.g0);
  truth.breedingValues.assign(std::size_t(traits), std::vector<double>(std::size_t(pedigree.nped), 0.0));
  // This applies the same lower-triangle product as CorrelatedNormals, once per animal, to the
  // standard vectors. Trait 0 is therefore g(0,0) times the pedigree's own values, and each later
  // trait mixes in one more independent vector.
  for (std::int64_t i = 0; i < pedigree.nped; ++i)
    for (int t = 0; t < traits; ++t)
      for (int k = 0; k <= t; ++k)
        truth.breedingValues[std::size_t(t)][std::size_t(i)] += g(t, k) * standard[std::size_t(k)][std::size_t(i)];

  // Each trait's effects as the single-trait simulation draws them (its
  // permanent effects replaced below by correlated ones); the record counts
  // of the first serve all.
  for (int t = 0; t < traits; ++t) truth.traits.push_back(DrawTrueEffects(options, pedigree.nanimdata, rng));
  // Only the first trait's record counts are kept, and ndata is copied with them so the totals
  // agree. The other traits' count draws still advance the rng.
  for (int t = 1; t < traits; ++t) {
    truth.traits[std::size_t(t)].recordCount = truth.traits[0].recordCount;
    truth.traits[std::size_t(t)].ndata = truth.traits[0].ndata;
  }
  const TraitMatrix p = Factor(truth.covariances.p0);
  // These replace the independent permanent effects that DrawTrueEffects drew with VPe; those
  // earlier draws still advanced the rng.
  for (std::int64_t a = 0; a < pedigree.nanimdata; ++a) {
    const std::vector<double> pe = CorrelatedNormals(p, rng);
    for (int t = 0; t < traits; ++t) truth.traits[std::size_t(t)].permanent[std::size_t(a)] = pe[std::size_t(t)];
  }
  return truth;
}

}  // namespace simulate
