#pragma once
// The classic uniform source: the minimal standard multiplicative congruential
// generator of Lewis, Goodman and Miller (multiplier 16807, modulus 2^31 - 1),
// with the state held as a double. This is the sampler's default generator;
// its step must stay bit-for-bit as it is, since saved chains and published
// runs are reproduced from a seed.
#include <cstdint>

// Numbers the classic generator gives before it repeats: 2^31 - 2.
constexpr std::uint64_t kClassicPeriod = 2147483646;
constexpr double kClassicModulus = 2147483647.0;
constexpr double kClassicMultiplier = 16807.0;

struct ClassicGenerator {
  double state;  // a whole number in 1 .. 2^31 - 2
};

// One step, all in double arithmetic. Every product here stays below 2^46,
// so it is exact; the truncated quotient k cannot be off by one because the
// remainder is at least one whole unit away from the next multiple of the
// modulus (about 5e-10 relative), far beyond the rounding of one division.
inline double NextUniform(ClassicGenerator& generator) {
  const double product = kClassicMultiplier * generator.state;
  const auto k = static_cast<std::int32_t>(product / kClassicModulus);
  generator.state = product - static_cast<double>(k) * kClassicModulus;
  return generator.state / kClassicModulus;
}

// The classic generator over whole states 1 .. 2^31 - 2 in integer
// arithmetic: 16807 s mod (2^31 - 1) by folding the high bits, the same
// state the double-precision step gives for those states, and the same
// uniform state / (2^31 - 1).
struct WholeClassicGenerator {
  std::uint64_t state = 1;
};

inline double NextUniform(WholeClassicGenerator& g) {
  const std::uint64_t product = 16807u * g.state;
  std::uint64_t next = (product & 0x7fffffffu) + (product >> 31);
  if (next >= 0x7fffffffu) next -= 0x7fffffffu;
  g.state = next;
  return double(next) / kClassicModulus;
}

// True when `state` is a whole number in 1 .. 2^31 - 2, the states the
// generator can be in (0 would stay 0 forever, 2^31 - 1 is 0 mod the modulus).
bool IsValidClassicState(double state);

// The state after k steps from `state`, computed exactly as
// state * 16807^k mod (2^31 - 1) in 64-bit integers. Equal to k calls of
// NextUniform for any k, including k beyond the period. `state` must satisfy
// IsValidClassicState.
double JumpClassic(double state, std::uint64_t k);

// The number of steps k (0 .. period - 1) with JumpClassic(from, k) == to:
// how far apart two states lie in the generator's single cycle, by the
// baby-step giant-step method (about 46 000 steps each way). Both states
// must satisfy IsValidClassicState.
std::uint64_t ClassicDistance(double from, double to);
