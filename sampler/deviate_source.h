#pragma once
// The one place that chooses where a chain's random numbers come from: the
// long-period generator on its stream, or the classic generator, stepped in
// integers when its state is a whole number (the same numbers, faster) and
// in doubles otherwise. Every source is read through a buffer of deviates
// formed ahead of the sweep.
#include <cstddef>
#include <cstdint>

#include "sampler/deviate_buffer.h"
#include "sampler/deviate_kind.h"
#include "sampler/deviates.h"
#include "sampler/generators/classic_generator.h"
#include "sampler/generators/generator_kind.h"
#include "sampler/generators/xoshiro256.h"

inline constexpr std::size_t kDeviateBufferSize = 2048;

// Calls `chain(source)` with the source chosen; returns the classic
// generator's state after the last number the chain took (0 for the
// long-period generator, whose state is no single number).
template <typename Chain>
double WithDeviateSource(GeneratorKind generator, double seed, std::uint64_t stream, DeviateKind deviates,
                         Chain&& chain) {
  if (generator == GeneratorKind::kXoshiro256) {
    auto source = MakeDeviateBuffer(LongPeriodStream(seed, stream), kDeviateBufferSize, deviates);
    chain(source);
    return 0.0;
  }
  if (IsValidClassicState(seed)) {
    auto source =
        MakeDeviateBuffer(WholeClassicGenerator{static_cast<std::uint64_t>(seed)}, kDeviateBufferSize, deviates);
    chain(source);
    return double(ConsumedState(source).state);
  }
  auto source = MakeDeviateBuffer(SeedState{seed}, kDeviateBufferSize, deviates);
  chain(source);
  return ConsumedState(source).state;
}
