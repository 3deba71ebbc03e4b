#pragma once
// A generator's state as four 64-bit words, as a chain's state keeps it
// (sampler/chain_state.h), and a source that continues from them: a chain
// resumed from its words draws the numbers it would have drawn.
#include <array>
#include <bit>
#include <cstdint>

#include "sampler/chain_state.h"
#include "sampler/deviate_buffer.h"
#include "sampler/deviate_kind.h"
#include "sampler/deviate_source.h"
#include "sampler/generators/classic_generator.h"
#include "sampler/generators/xoshiro256.h"

using GeneratorWords = std::array<std::uint64_t, 4>;

inline GeneratorWords StateWords(const WholeClassicGenerator& g) { return {g.state, 0, 0, 0}; }
inline GeneratorWords StateWords(const SeedState& g) { return {std::bit_cast<std::uint64_t>(g.state), 0, 0, 0}; }
inline GeneratorWords StateWords(const Xoshiro256StarStar& g) { return {g.s[0], g.s[1], g.s[2], g.s[3]}; }

inline void SetStateWords(WholeClassicGenerator& g, const GeneratorWords& w) { g.state = w[0]; }
inline void SetStateWords(SeedState& g, const GeneratorWords& w) { g.state = std::bit_cast<double>(w[0]); }
inline void SetStateWords(Xoshiro256StarStar& g, const GeneratorWords& w) {
  for (int i = 0; i < 4; ++i) g.s[i] = w[std::size_t(i)];
}

// Keeps in `state` where `source` stands: its generator's words and the
// numbers taken.
template <typename Generator>
void RecordGenerator(ChainState& state, const DeviateBuffer<Generator>& source) {
  state.generator = StateWords(ConsumedState(source));
  state.consumed = ConsumedCount(source);
}

// Moves `source` to where `state` left its generator.
template <typename Generator>
void ContinueFrom(DeviateBuffer<Generator>& source, const ChainState& state, DeviateKind deviates) {
  Generator g = source.generator;
  SetStateWords(g, state.generator);
  source = MakeDeviateBuffer(g, kDeviateBufferSize, deviates);
  source.consumedBefore = state.consumed;
}
