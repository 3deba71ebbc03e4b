#include "random_source.h"

#include <cmath>

RandomSource make_random_source(std::uint64_t seed) {
  RandomSource rng;
  rng.engine.seed(seed);
  return rng;
}

double uniform01(RandomSource& rng) {
  return static_cast<double>(rng.engine() >> 11) * 0x1.0p-53;
}

std::uint64_t uniform_index(RandomSource& rng, std::uint64_t bound) {
  // Reject the top partial block of the 64-bit range so every residue is
  // equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t x;
  do {
    x = rng.engine();
  } while (x >= limit);
  return x % bound;
}

double standard_normal(RandomSource& rng) {
  if (rng.has_spare_normal) {
    rng.has_spare_normal = false;
    return rng.spare_normal;
  }
  double u, v, s;
  do {
    u = 2.0 * uniform01(rng) - 1.0;
    v = 2.0 * uniform01(rng) - 1.0;
    s = u * u + v * v;
  } while (s >= 1.0 || s == 0.0);
  const double factor = std::sqrt(-2.0 * std::log(s) / s);
  rng.spare_normal = v * factor;
  rng.has_spare_normal = true;
  return u * factor;
}

double normal_with_variance(RandomSource& rng, double mean, double variance) {
  return mean + std::sqrt(variance) * standard_normal(rng);
}
