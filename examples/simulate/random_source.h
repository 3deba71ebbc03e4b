#pragma once
// Random numbers for the simulator. The deviates are derived from the raw
// 64-bit output of std::mt19937_64 by our own formulas (not the standard
// library's distributions, whose algorithms differ between implementations),
// so a seed yields the same data set with any conforming compiler.
#include <cstdint>
#include <random>

namespace simulate {

struct RandomSource {
  std::mt19937_64 engine;
  bool hasSpareNormal = false;
  double spareNormal = 0.0;
};

RandomSource MakeRandomSource(std::uint64_t seed);

// Uniform on [0, 1) with 53 random bits.
double Uniform01(RandomSource& rng);

// Uniform whole number in [0, bound), bound >= 1, without modulo bias.
std::uint64_t UniformIndex(RandomSource& rng, std::uint64_t bound);

// Standard normal deviate (Marsaglia's polar method).
double StandardNormal(RandomSource& rng);

// Normal deviate with the given mean and variance (variance >= 0).
double NormalWithVariance(RandomSource& rng, double mean, double variance);

}  // namespace simulate
