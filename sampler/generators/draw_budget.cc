#include "sampler/generators/draw_budget.h"

#include <limits>

std::uint64_t EstimatedDraws(std::int64_t sweeps, std::int64_t equations) {
  if (sweeps <= 0) return 0;
  const std::uint64_t per_sweep =
      static_cast<std::uint64_t>(equations > 0 ? equations : 0) + kVarianceComponents * kDrawsPerVarianceComponent;
  const auto n = static_cast<std::uint64_t>(sweeps);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  if (per_sweep > kMax / n) return kMax;
  return n * per_sweep;
}
