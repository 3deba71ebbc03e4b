#include "sampler/generators/classic_generator.h"

#include <cassert>
#include <cmath>
#include <unordered_map>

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

std::uint64_t ClassicDistance(double from, double to) {
  assert(IsValidClassicState(from) && IsValidClassicState(to));
  // to = from * a^k; with k = i m + j: to * a^-j ... solved as
  // from * a^(i m) = to * a^(-j)  <=>  from * a^(i m + j) = to.
  constexpr std::uint64_t kSteps = 46341;  // ceil(sqrt(period))
  const auto start = static_cast<std::uint64_t>(from);
  const auto target = static_cast<std::uint64_t>(to);
  std::unordered_map<std::uint64_t, std::uint64_t> baby;  // to * a^-j -> j
  baby.reserve(kSteps);
  const std::uint64_t inverse = PowMod(kMultiplier, kModulus - 2);  // a^-1 (the modulus is prime)
  std::uint64_t value = target;
  for (std::uint64_t j = 0; j < kSteps; ++j) {
    baby.emplace(value, j);
    value = MulMod(value, inverse);
  }
  const std::uint64_t giant = PowMod(kMultiplier, kSteps);
  value = start;
  for (std::uint64_t i = 0; i <= kSteps; ++i) {
    if (const auto hit = baby.find(value); hit != baby.end()) {
      return (i * kSteps + hit->second) % kClassicPeriod;
    }
    value = MulMod(value, giant);
  }
  return kClassicPeriod;  // unreachable: 16807 generates the whole cycle
}
