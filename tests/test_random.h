#pragma once
// Random numbers for generated test models that are the same with every
// compiler and standard library: SplitMix64 steps, whole numbers by
// rejection, near-normal deviates as a sum of uniforms, and a Fisher-Yates
// shuffle. No library distribution (their algorithms are left to each
// library) and no transcendental function.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "sampler/generators/splitmix64.h"

struct TestRandom {
  std::uint64_t counter = 0;
};

// A whole number from lo to hi, both included, every one equally likely.
inline int UniformInt(TestRandom& random, int lo, int hi) {
  const std::uint64_t range = std::uint64_t(std::int64_t(hi) - lo) + 1;
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t limit = max - max % range;  // a multiple of range: no residue favoured
  std::uint64_t x = NextSplitMix64(random.counter);
  while (x >= limit) x = NextSplitMix64(random.counter);
  return int(std::int64_t(lo) + std::int64_t(x % range));
}

// Uniform on [0, 1) in steps of 2^-53.
inline double UniformUnit(TestRandom& random) { return double(NextSplitMix64(random.counter) >> 11) * 0x1.0p-53; }

// Mean 0, variance 1, close to normal: twelve uniforms summed, less 6.
inline double NearNormal(TestRandom& random) {
  double sum = 0.0;
  for (int k = 0; k < 12; ++k) sum += UniformUnit(random);
  return sum - 6.0;
}

template <typename T>
void Shuffle(std::vector<T>& items, TestRandom& random) {
  for (std::size_t i = items.size(); i > 1; --i)
    std::swap(items[i - 1], items[std::size_t(UniformInt(random, 0, int(i - 1)))]);
}
