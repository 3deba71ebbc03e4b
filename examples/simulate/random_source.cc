/*
 * Turns raw std::mt19937_64 output into uniform, bounded-integer and normal deviates with formulas
 * written out here, carrying a spare normal between calls in RandomSource.
 */
#include "random_source.h"

#include <cmath>

namespace simulate {

RandomSource MakeRandomSource(std::uint64_t seed) {
  RandomSource rng;
  rng.engine.seed(seed);
  return rng;
}

// The top 53 bits of the 64-bit output, scaled by 2^-53, give a result from 0 up to (2^53 -
// 1)/2^53, never 1.
double Uniform01(RandomSource& rng) { return static_cast<double>(rng.engine() >> 11) * 0x1.0p-53; }

std::uint64_t UniformIndex(RandomSource& rng, std::uint64_t bound) {
  // Reject the top partial block of the 64-bit range so every residue is
  // equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t x;
  do {
    x = rng.engine();
  } while (x >= limit);
  return x % bound;
}

double StandardNormal(RandomSource& rng) {
  // The polar method yields two deviates per accepted pair; the second is kept here and returned
  // on the next call.
  if (rng.hasSpareNormal) {
    rng.hasSpareNormal = false;
    return rng.spareNormal;
  }
  double u, v, s;
  do {
    u = 2.0 * Uniform01(rng) - 1.0;
    v = 2.0 * Uniform01(rng) - 1.0;
    s = u * u + v * v;
  } while (s >= 1.0 || s == 0.0);
  const double factor = std::sqrt(-2.0 * std::log(s) / s);
  rng.spareNormal = v * factor;
  rng.hasSpareNormal = true;
  return u * factor;
}

double NormalWithVariance(RandomSource& rng, double mean, double variance) {
  return mean + std::sqrt(variance) * StandardNormal(rng);
}

}  // namespace simulate
