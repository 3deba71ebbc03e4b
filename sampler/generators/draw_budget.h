#pragma once
// How many uniforms a run is expected to draw, to warn before a run that
// would go past the classic generator's period and reuse its numbers.
#include <cstdint>

#include "sampler/generators/classic_generator.h"

// Uniforms per sweep beyond one per equation: each of the three variance
// components (residual, additive, permanent environmental) is drawn from a
// scaled inverse chi-square, which takes about five uniforms in practice.
// An estimate, used only to decide whether to warn.
constexpr std::int64_t kDrawsPerVarianceComponent = 5;
constexpr std::int64_t kVarianceComponents = 3;

// sweeps * (equations + 3 * 5). Negative counts are taken as 0; saturates at
// the largest uint64 rather than wrapping.
std::uint64_t EstimatedDraws(std::int64_t sweeps, std::int64_t equations);

// True when a run of this size is expected to draw more numbers than the
// classic generator gives before repeating.
inline bool ExceedsClassicPeriod(std::int64_t sweeps, std::int64_t equations) {
  return EstimatedDraws(sweeps, equations) > kClassicPeriod;
}
