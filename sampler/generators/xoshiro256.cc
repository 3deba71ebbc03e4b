#include "sampler/generators/xoshiro256.h"

#include <array>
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

namespace {

// The generator's step is linear over GF(2) on its 256 state bits, and so is
// a jump: a 256 x 256 bit matrix, held as the images of the 256 unit states.
// Jumping `stream` times is then that matrix to the power `stream`, formed by
// repeated squaring: at most 64 squarings, so any stream number costs about
// the same (a few milliseconds) instead of one jump per unit.
using StateWords = std::array<std::uint64_t, 4>;

struct JumpMatrix {
  std::array<StateWords, 256> column;  // column j: the jump of state bit j alone
};

StateWords Apply(const JumpMatrix& m, const StateWords& v) {
  StateWords out{0, 0, 0, 0};
  for (int j = 0; j < 256; ++j) {
    if ((v[j / 64] >> (j % 64)) & 1) {
      for (int w = 0; w < 4; ++w) out[w] ^= m.column[j][w];
    }
  }
  return out;
}

JumpMatrix Squared(const JumpMatrix& m) {
  JumpMatrix out;
  for (int j = 0; j < 256; ++j) out.column[j] = Apply(m, m.column[j]);
  return out;
}

JumpMatrix OneJump() {
  JumpMatrix m;
  for (int j = 0; j < 256; ++j) {
    Xoshiro256StarStar unit{{0, 0, 0, 0}};
    unit.s[j / 64] = std::uint64_t{1} << (j % 64);
    Jump(unit);
    m.column[j] = {unit.s[0], unit.s[1], unit.s[2], unit.s[3]};
  }
  return m;
}

}  // namespace

Xoshiro256StarStar LongPeriodStream(double seed, std::uint64_t stream) {
  Xoshiro256StarStar g = SeedLongPeriod(seed);
  if (stream == 0) return g;
  StateWords state{g.s[0], g.s[1], g.s[2], g.s[3]};
  JumpMatrix power = OneJump();  // the jump to the power 2^k for the bit k at hand
  for (;;) {
    if (stream & 1) state = Apply(power, state);
    stream >>= 1;
    if (stream == 0) break;
    power = Squared(power);
  }
  for (int w = 0; w < 4; ++w) g.s[w] = state[w];
  return g;
}
