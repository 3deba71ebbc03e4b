#pragma once
// Where each chain of a run starts and which numbers it draws.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "model/run_settings.h"
#include "sampler/deviate_kind.h"
#include "sampler/generators/generator_kind.h"
#include "sampler/model_inputs.h"
#include "sampler/trait_covariances.h"

struct ChainPlan {
  std::int32_t index = 1;  // 1 .. chains
  VarianceComponents start;
  GeneratorKind generator = kDefaultGenerator;
  DeviateKind deviates = DeviateKind::kApproximate;
  double seed = 0.0;            // classic: the chain's first state (jumped); xoshiro256: the seed
  std::uint64_t stream = 0;     // xoshiro256 only
  std::uint64_t drawLimit = 0;  // classic blocks: numbers the chain may take (0: no limit)
  // With several traits: R0, G0, P0 to start from, diagonal, each trait's
  // variances as `start` gives one trait's (empty for one trait).
  TraitCovariances traitStart;
};

// The warning written before a chain that would draw more numbers than the
// default generator's period (sweeps x (equations + the usual draws of the
// variances)); empty when it would not.
std::string PeriodWarning(std::int64_t sweeps, std::int32_t neq);

// The plans of the run's chains (see sampler/chain_starts.h), with the
// period warning of a single classic chain on `err`. Refuses, before any
// output is replaced, several classic-generator chains that could not keep
// to disjoint blocks. `observationVariances`: the variance of the observed
// values of each trait (one for the single-trait model).
std::vector<ChainPlan> PlanChains(const RunOptions& options, const RunSettings& settings, const DerivedCounts& counts,
                                  const std::vector<double>& observationVariances, std::ostream& err);
