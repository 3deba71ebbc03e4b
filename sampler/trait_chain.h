#pragma once
// The chain of the model with several traits: ncycles cycles of lag sweeps
// (sampler/trait_sweep.h), the report vector of every trait after the
// location effects of each sweep, and after the last sweep of each cycle
// the saved cycles (after the first nburn) add their covariance matrices to
// the sums before the cycle is reported.
#include <cstdint>
#include <vector>

#include "model/run_settings.h"
#include "sampler/report_vector.h"
#include "sampler/trait_sweep.h"

// The effects of the T traits, position by position: x[i * T + t].
inline std::vector<double> MakeTraitEffects(std::int32_t neq, int traits) {
  return std::vector<double>((std::size_t(neq) + 1) * std::size_t(traits), 0.0);
}

// The report vectors of the traits one after the other (1-based as the
// single-trait one): trait t (0-based) at t * nrep + 1 .. (t + 1) * nrep.
void BuildTraitReports(const EquationLayout& layout, int traits, const std::vector<double>& x,
                       std::vector<double>& report);

// s + c, element by element, for the sums of the saved cycles.
void AddCovariances(TraitCovariances& sums, const TraitCovariances& c);

// The chain from cycle `firstCycle` on; `onCycle(cycle)` after the last
// sweep of every cycle, with x, report, c and sums as it left them.
template <typename Engine, typename Generator, typename OnCycle>
void ContinueTraitChain(const ModelInputs& in, const CovariancePriors& priors, const DerivedCounts& counts,
                        std::int32_t lag, const Engine& engine, TraitWork& work, std::vector<double>& x,
                        std::vector<double>& report, TraitCovariances& c, TraitCovariances& sums,
                        Generator& generator, SamplerStats& stats, std::int32_t firstCycle, OnCycle&& onCycle) {
  for (std::int32_t cycle = firstCycle; cycle <= counts.ncycles; ++cycle) {
    for (std::int32_t sweep = 1; sweep <= lag; ++sweep) {
      CompleteRecords(in, engine, x, c.r0, work, generator);
      SampleTraitLocations(in, engine, InvertCovariances(c), work, x, generator, stats);
      BuildTraitReports(*in.layout, work.traits, x, report);
      SampleTraitCovariances(in, engine, x, work, priors, c, generator);
    }
    if (cycle > counts.nburn) AddCovariances(sums, c);
    onCycle(cycle);
  }
}
