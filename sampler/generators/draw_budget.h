#pragma once
// How many uniforms a run draws: an estimate, to warn before a run that
// would go past the classic generator's period and reuse its numbers, and a
// bound that a chain exceeds only with negligible probability, to give
// chains side by side disjoint blocks of the classic generator.
#include <cstdint>
#include <vector>

#include "sampler/generators/classic_generator.h"

// Uniforms per sweep beyond one per equation: each of the three variance
// components (residual, additive, permanent environmental) is drawn from a
// scaled inverse chi-square by rejection, which takes about 16 uniforms for
// many degrees of freedom (15.8 in the limit; up to 25 with one). An
// estimate, used only to decide whether to warn.
constexpr std::int64_t kDrawsPerVarianceComponent = 16;
constexpr std::int64_t kVarianceComponents = 3;

// sweeps * (equations + 3 * 16). Negative counts are taken as 0; saturates at
// the largest uint64 rather than wrapping.
std::uint64_t EstimatedDraws(std::int64_t sweeps, std::int64_t equations);

// True when a run of this size is expected to draw more numbers than the
// classic generator gives before repeating.
inline bool ExceedsClassicPeriod(std::int64_t sweeps, std::int64_t equations) {
  return EstimatedDraws(sweeps, equations) > kClassicPeriod;
}

// What one sweep draws: one number per equation (a location effect; one
// drawn again outside the effect bound takes another, which the bound leaves
// out: such a draw lies beyond ten standard deviations of the data), then
// the three variances and those of the random effects, then, with parameter
// expansion, two more draws.
struct SweepDraws {
  std::int64_t equations = 0;
  double nuVE = 1.0, nuVA = 1.0, nuVPe = 1.0;  // degrees of freedom of the variance draws, each >= 1
  bool expanded = false;                       // the two draws of parameter expansion
  std::vector<double> nuRandom = {};           // of the variance of each random effect, each >= 1
};

// Uniforms that `sweeps` sweeps draw with probability above 1 - 1e-16;
// saturates at the largest uint64.
std::uint64_t DrawBound(std::int64_t sweeps, const SweepDraws& sweep);
