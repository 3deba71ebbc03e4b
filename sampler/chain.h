#pragma once
// The Markov chain: ncycles cycles of lag sweeps. One sweep is the location
// effects (single-site by default; jointly by pairs and/or followed by a
// parameter-expansion step with an opt-in sampler), the report vector, then
// the variances. After the last sweep
// of each cycle the saved cycles (after the first nburn) add their variances
// to the sums, and the cycle is reported. The chain advances one ChainState
// (sampler/chain_state.h).
#include <cstdint>
#include <vector>

#include "model/run_settings.h"
#include "sampler/chain_state.h"
#include "sampler/engine_kernels.h"
#include "sampler/joint_sweep.h"
#include "sampler/location_sweep.h"
#include "sampler/parameter_expansion.h"
#include "sampler/report_vector.h"
#include "sampler/trait_chain.h"
#include "sampler/variance_draws.h"

// `onCycle(state)` is called after the last sweep of every cycle, with the
// state as that sweep left it and the sums of the saved cycles up to it.
//
// Continues `state` from the cycle after state.cycle (0 for a chain that
// starts, a checkpoint's cycle for one resumed) to the last. A model with
// several traits runs the chain of sampler/trait_chain.h instead.
template <EngineKernels Engine, typename Generator, typename OnCycle>
void ContinueChain(const ModelInputs& in, const DerivedCounts& counts, std::int32_t lag, Engine& engine,
                   ChainState& state, Generator& generator, OnCycle&& onCycle) {
  if (in.records->traits > 0) {
    ContinueTraitChain(in, counts, lag, engine, state, generator, onCycle);
    return;
  }
  const bool joint = DrawsPairsJointly(in.choices.sampler);
  const bool expanded = ExpandsParameters(in.choices.sampler);
  const std::vector<double> recordsPerAnimal = joint ? RecordsPerAnimal(in) : std::vector<double>{};
  std::vector<double>& b = state.solution;
  VarianceComponents& vc = state.vc;
  for (std::int32_t cycle = state.cycle + 1; cycle <= counts.ncycles; ++cycle) {
    for (std::int32_t sweep = 1; sweep <= lag; ++sweep) {
      if (joint) {
        SampleLocationEffectsJointly(in, vc, engine, b, generator, state.stats, recordsPerAnimal);
      } else {
        SampleLocationEffects(in, vc, engine, b, generator, state.stats);
      }
      if (expanded) ExpandAndRescale(in, engine, vc, b, generator);
      BuildReportVector(*in.layout, b, state.report);
      SampleVarianceComponents(in, engine, b, vc, generator);
    }
    if (cycle > counts.nburn) {
      state.sums.sumVE = state.sums.sumVE + vc.ve;
      state.sums.sumVA = state.sums.sumVA + vc.va;
      state.sums.sumVPe = state.sums.sumVPe + vc.vpe;
      for (std::size_t r = 0; r < vc.vef.size(); ++r) state.sums.sumVef[r] = state.sums.sumVef[r] + vc.vef[r];
    }
    state.cycle = cycle;
    onCycle(state);
  }
}
