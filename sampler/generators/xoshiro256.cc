#include "sampler/generators/xoshiro256.h"

#include <bit>
#include <cmath>

#include "sampler/generators/splitmix64.h"

void Jump(Xoshiro256StarStar& g) {
  // Coefficients of x^(2^128) mod the characteristic polynomial of the
  // generator's linear map, lowest degree first, as published with xoshiro256**.
  static constexpr std::uint64_t kJump[4] = {0x180ec6d33cfd0abaULL, 0xd5a61266f0c9392cULL,
                                             0xa9582618e03fc9aaULL, 0x39abdc4529b1661cULL};
  std::uint64_t acc[4] = {0, 0, 0, 0};
  for (std::uint64_t word : kJump) {
    for (int bit = 0; bit < 64; ++bit) {
      if (word & (std::uint64_t{1} << bit)) {
        for (int i = 0; i < 4; ++i) acc[i] ^= g.s[i];
      }
      NextBits(g);
    }
  }
  for (int i = 0; i < 4; ++i) g.s[i] = acc[i];
}

Xoshiro256StarStar SeedLongPeriod(double seed) {
  const bool whole = std::isfinite(seed) && seed >= 0.0 && seed <= 0x1p63 && std::floor(seed) == seed;
  std::uint64_t counter = whole ? static_cast<std::uint64_t>(seed) : std::bit_cast<std::uint64_t>(seed);
  Xoshiro256StarStar g;
  for (std::uint64_t& word : g.s) word = NextSplitMix64(counter);
  return g;
}

Xoshiro256StarStar LongPeriodStream(double seed, std::uint64_t stream) {
  Xoshiro256StarStar g = SeedLongPeriod(seed);
  for (std::uint64_t i = 0; i < stream; ++i) Jump(g);
  return g;
}
