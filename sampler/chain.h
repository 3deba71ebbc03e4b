#pragma once
// The Markov chain: ncycles cycles of lag sweeps. One sweep is the location
// effects (single-site by default; jointly by pairs and/or followed by a
// parameter-expansion step with an opt-in sampler), the report vector, then
// the three variances. After the last sweep
// of each cycle the saved cycles (after the first nburn) add their variances
// to the sums, and the cycle is reported.
#include <cstdint>
#include <vector>

#include "model/run_settings.h"
#include "sampler/engine_kernels.h"
#include "sampler/joint_sweep.h"
#include "sampler/location_sweep.h"
#include "sampler/parameter_expansion.h"
#include "sampler/report_vector.h"
#include "sampler/variance_draws.h"

struct ChainSums {
  double sumVE = 0.0;
  double sumVA = 0.0;
  double sumVPe = 0.0;
};

// `onCycle(cycle)` is called after the last sweep of every cycle, with b,
// report and vc as that sweep left them.
//
// The chain from cycle `firstCycle` on, `sums` holding the sums of the saved
// cycles before it (a chain resumed from a checkpoint); `onCycle` sees the
// sums as they stand after its cycle.
template <EngineKernels Engine, typename Generator, typename OnCycle>
void ContinueChain(const ModelInputs& in, const DerivedCounts& counts, std::int32_t lag, Engine& engine,
                   std::vector<double>& b, std::vector<double>& report, VarianceComponents& vc,
                   Generator& generator, SamplerStats& stats, std::int32_t firstCycle, ChainSums& sums,
                   OnCycle&& onCycle) {
  const bool joint = DrawsPairsJointly(in.choices.sampler);
  const bool expanded = ExpandsParameters(in.choices.sampler);
  const std::vector<double> recordsPerAnimal = joint ? RecordsPerAnimal(in) : std::vector<double>{};
  for (std::int32_t cycle = firstCycle; cycle <= counts.ncycles; ++cycle) {
    for (std::int32_t sweep = 1; sweep <= lag; ++sweep) {
      if (joint) {
        SampleLocationEffectsJointly(in, vc, engine, b, generator, stats, recordsPerAnimal);
      } else {
        SampleLocationEffects(in, vc, engine, b, generator, stats);
      }
      if (expanded) ExpandAndRescale(in, engine, vc, b, generator);
      BuildReportVector(*in.layout, b, report);
      SampleVarianceComponents(in, engine, b, vc, generator);
    }
    if (cycle > counts.nburn) {
      sums.sumVE = sums.sumVE + vc.ve;
      sums.sumVA = sums.sumVA + vc.va;
      sums.sumVPe = sums.sumVPe + vc.vpe;
    }
    onCycle(cycle);
  }
}

template <EngineKernels Engine, typename Generator, typename OnCycle>
ChainSums RunChain(const ModelInputs& in, const DerivedCounts& counts, std::int32_t lag, Engine& engine,
                   std::vector<double>& b, std::vector<double>& report, VarianceComponents& vc,
                   Generator& generator, SamplerStats& stats, OnCycle&& onCycle) {
  ChainSums sums;
  ContinueChain(in, counts, lag, engine, b, report, vc, generator, stats, 1, sums, onCycle);
  return sums;
}
