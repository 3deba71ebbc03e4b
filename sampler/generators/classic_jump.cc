#include "sampler/generators/classic_generator.h"

#include <cassert>
#include <cmath>

namespace {

constexpr std::uint64_t kModulus = 2147483647;
constexpr std::uint64_t kMultiplier = 16807;

// Both factors are below 2^31, so the product fits in 62 bits.
std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) { return a * b % kModulus; }

std::uint64_t PowMod(std::uint64_t base, std::uint64_t exponent) {
  std::uint64_t result = 1;
  while (exponent != 0) {
    if (exponent & 1) result = MulMod(result, base);
    base = MulMod(base, base);
    exponent >>= 1;
  }
  return result;
}

}  // namespace

bool IsValidClassicState(double state) {
  return state >= 1.0 && state < kClassicModulus && std::floor(state) == state;
}

double JumpClassic(double state, std::uint64_t k) {
  assert(IsValidClassicState(state));
  const auto whole = static_cast<std::uint64_t>(state);
  return static_cast<double>(MulMod(whole, PowMod(kMultiplier, k)));
}
