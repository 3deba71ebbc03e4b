#pragma once
// The chain of the model with several traits: ncycles cycles of lag sweeps
// (sampler/trait_sweep.h), the report vector of every trait after the
// location effects of each sweep, and after the last sweep of each cycle
// the saved cycles (after the first nburn) add their covariance matrices to
// the sums before the cycle is reported. It advances the same ChainState as
// the single-trait chain (sampler/chain_state.h), whose covariances it sets.
#include <cstdint>
#include <vector>

#include "model/run_settings.h"
#include "sampler/chain_state.h"
#include "sampler/report_vector.h"
#include "sampler/trait_sweep.h"

// The report vectors of the traits one after the other (1-based as the
// single-trait one): trait t (0-based) at t * nrep + 1 .. (t + 1) * nrep.
void BuildTraitReports(const EquationLayout& layout, int traits, const std::vector<double>& x,
                       std::vector<double>& report);

// Continues `state` from the cycle after state.cycle to the last;
// `onCycle(state)` after the last sweep of every cycle. `view` is a chain's
// view of an engine (the traits' kernels of sampler/sparse_engine.h or
// sampler/dense_engine.h).
template <typename View, typename Generator, typename OnCycle>
void ContinueTraitChain(const ModelInputs& in, const DerivedCounts& counts, std::int32_t lag, const View& view,
                        ChainState& state, Generator& generator, OnCycle&& onCycle) {
  TraitWork work = MakeTraitWork(in, DataDiagonal(view), InverseDiagonal(view));
  std::vector<double>& x = state.solution;
  TraitCovariances& c = state.covariances;
  for (std::int32_t cycle = state.cycle + 1; cycle <= counts.ncycles; ++cycle) {
    for (std::int32_t sweep = 1; sweep <= lag; ++sweep) {
      CompleteRecords(in, view, x, c.r0, work, generator);
      SampleTraitLocations(in, view, InvertCovariances(c), work, x, generator, state.stats);
      BuildTraitReports(*in.layout, work.traits, x, state.report);
      SampleTraitCovariances(in, view, x, work, in.choices.covariancePriors, c, generator);
    }
    if (cycle > counts.nburn) AddCovariances(state.covarianceSums, c);
    state.cycle = cycle;
    onCycle(state);
  }
}
