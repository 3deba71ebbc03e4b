#pragma once
// One Gibbs sweep over all location effects, written once for every engine.
// Each position i = 1 .. neq, in increasing order, is drawn from its full
// conditional normal distribution: mean t / W(i, i) (a Gauss-Seidel step),
// standard deviation sqrt(VE / W(i, i)), truncated to [-bound, bound].
#include <cmath>
#include <cstdint>
#include <vector>

#include "sampler/deviates.h"
#include "sampler/model_inputs.h"

template <typename Engine, typename Generator>
void SampleLocationEffects(const ModelInputs& in, const VarianceComponents& vc, Engine& engine,
                           std::vector<double>& b, Generator& generator, SamplerStats& stats) {
  // The ratios and VE are those current when the sweep starts.
  const double lambdaA = vc.ve / vc.va;
  const double lambdaP = vc.ve / vc.vpe;
  RebuildWorkingCoefficients(engine, lambdaA, lambdaP);
  const std::vector<double>& r = *in.rhs;
  const double bound = in.effectBound;
  const std::int32_t neq = in.layout->neq;
  for (std::int32_t i = 1; i <= neq; ++i) {
    const double t = ConditionalNumerator(engine, r, b, i);
    const double diagonal = WorkingDiagonal(engine, i);
    const double mean = t / diagonal;
    const double sd = std::sqrt(vc.ve / diagonal);
    // A value outside the bound is drawn again from the same conditional
    // distribution: rejection sampling of the truncated normal.
    double value = mean + sd * XNOR(generator);
    while (!(-bound <= value && value <= bound)) {
      ++stats.rejectedAttempts;
      value = mean + sd * XNOR(generator);
    }
    b[i] = value;
  }
}
