#pragma once
// Streams the simulated records into data.txt without holding them in memory.
#include <cstdint>

#include "random_source.h"
#include "simulate_options.h"
#include "simulated_pedigree.h"
#include "text_output.h"
#include "trait_truth.h"
#include "true_effects.h"

namespace simulate {

// Writes one line per record: animal, one level per fixed effect, the
// covariate values and the observation, records grouped by animal
// (1..nanimdata). Levels are drawn uniformly, except that each level of each
// effect is placed on one randomly chosen record first so all levels occur.
// Covariates ~ N(30, 5^2); covariates and observations are written with 4
// decimals, and the observation is computed from the covariate value as
// written. Throws std::runtime_error if a covariate came out constant.
//
// With `traits` (--traits T) each record ends with T observations, from the
// traits' own effects, correlated residuals N(0, R0), and the missing code
// for the observations the share of --missing leaves out.
void WriteDataFile(PendingFile& file, const SimulateOptions& options, const SimulatedPedigree& pedigree,
                   const TrueEffects& truth, RandomSource& rng, const TraitTruth* traits = nullptr);

}  // namespace simulate
