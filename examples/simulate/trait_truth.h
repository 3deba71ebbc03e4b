#pragma once
// The true values of a simulation with several traits: the covariance
// matrices, the breeding values and the effects of every trait.
#include <cstdint>
#include <vector>

#include "random_source.h"
#include "sampler/trait_matrix.h"
#include "simulate_options.h"
#include "simulated_pedigree.h"
#include "true_effects.h"

namespace simulate {

struct TraitCovariances {
  TraitMatrix g0, p0, r0;
};

// The matrices the options give, the defaults for those they leave out: VA,
// VPe, VE on the diagonal with correlations 0.5, 0.3 and 0.2. Throws
// UsageError naming the option of a matrix that is not positive definite.
TraitCovariances CovariancesOf(const SimulateOptions& options);

struct TraitTruth {
  TraitCovariances covariances;
  // breedingValues[t][birth index]: G0 times standard breeding values drawn
  // on the pedigree (the one of SimulatePedigree, drawn with VA 1, then one
  // more vector per trait), so that Cov = G0 (x) A.
  std::vector<std::vector<double>> breedingValues;
  // Per trait: its level effects, slopes and permanent effects (N(0, P0)
  // per animal); the record counts, shared, in traits[0].
  std::vector<TrueEffects> traits;
};

// Draws everything after the pedigree, whose breeding values must have been
// drawn with VA 1.
TraitTruth DrawTraitTruth(const SimulateOptions& options, const SimulatedPedigree& pedigree, RandomSource& rng);

// y = L z, L the lower Cholesky factor of a covariance matrix: T correlated
// normal deviates.
std::vector<double> CorrelatedNormals(const TraitMatrix& factor, RandomSource& rng);

}  // namespace simulate
