#pragma once
// The opt-in long-period uniform source: xoshiro256** (Blackman and Vigna,
// "Scrambled linear pseudorandom number generators", 2021). Period 2^256 - 1,
// so no run of the sampler comes near it, and jump() splits the sequence into
// 2^128 non-overlapping streams of 2^128 numbers each.
#include <bit>
#include <cstdint>

struct Xoshiro256StarStar {
  std::uint64_t s[4];  // never all zero
};

// The next 64 raw bits; the step of the reference xoshiro256starstar.c.
inline std::uint64_t NextBits(Xoshiro256StarStar& g) {
  const std::uint64_t result = std::rotl(g.s[1] * 5, 7) * 9;
  const std::uint64_t t = g.s[1] << 17;
  g.s[2] ^= g.s[0];
  g.s[3] ^= g.s[1];
  g.s[1] ^= g.s[2];
  g.s[0] ^= g.s[3];
  g.s[2] ^= t;
  g.s[3] = std::rotl(g.s[3], 45);
  return result;
}

// Maps 64 raw bits to a double strictly inside (0, 1): the top 52 bits k give
// (k + 0.5) * 2^-52, the midpoints of 2^52 equal cells. All values are exact,
// from 2^-53 up to 1 - 2^-53. (Keeping 53 bits, (k + 0.5) * 2^-53, would not
// work: 2^53 - 0.5 is not a double and rounds up to 2^53, giving exactly 1.)
// The sampler takes logarithms of uniforms, so 0 and 1 must never appear.
inline double UniformFromBits(std::uint64_t bits) {
  return (static_cast<double>(bits >> 12) + 0.5) * 0x1p-52;
}

inline double NextUniform(Xoshiro256StarStar& g) { return UniformFromBits(NextBits(g)); }

// Advances the generator by 2^128 steps (the reference jump() with its
// published polynomial), to start an independent stream.
void Jump(Xoshiro256StarStar& g);

// The generator for a seed as the program reads it (a double such as
// 96761279 or 2.5E5). A whole number in 0 .. 2^63 is taken as that integer;
// any other value (fractional, negative, huge) by its IEEE-754 bit pattern,
// so that 1.5 and 1 do not collapse onto one seed. The 64-bit value starts a
// SplitMix64 counter whose first four outputs fill s[0..3], the seeding the
// generator's authors recommend; it never yields an all-zero state.
Xoshiro256StarStar SeedLongPeriod(double seed);

// Stream `stream` for a seed: SeedLongPeriod(seed) jumped `stream` times,
// computed in O(log stream) (any uint64 stream in milliseconds). Stream 0 is
// the seeded generator itself. Streams are 2^128 numbers apart, so their
// sequences cannot overlap within any feasible run.
Xoshiro256StarStar LongPeriodStream(double seed, std::uint64_t stream);
