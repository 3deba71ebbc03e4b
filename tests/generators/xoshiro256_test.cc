// The long-period generator against published and independently produced
// vectors, its jump against a direct computation of 2^128 steps, and the
// mapping of raw bits to uniforms at its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "sampler/generators/splitmix64.h"
#include "sampler/generators/xoshiro256.h"

namespace {

using Words = std::array<std::uint64_t, 4>;

std::vector<std::uint64_t> Outputs(Xoshiro256StarStar g, int n) {
  std::vector<std::uint64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(NextBits(g));
  return out;
}

// Vectors of the reference xoshiro256starstar.c for the state {1, 2, 3, 4},
// as quoted in the test suite of the Rust crate rand_xoshiro 0.6.0.
TEST(Xoshiro256, ReferenceOutputsFromFixedState) {
  Xoshiro256StarStar g{{1, 2, 3, 4}};
  const std::vector<std::uint64_t> expected = {
      11520ULL, 0ULL, 1509978240ULL, 1215971899390074240ULL, 1216172134540287360ULL,
      607988272756665600ULL, 16172922978634559625ULL, 8476171486693032832ULL,
      10595114339597558777ULL, 2904607092377533576ULL};
  EXPECT_EQ(Outputs(g, 10), expected);
}

// Vectors of the reference splitmix64.c from seed 1477776061723855037, as
// quoted in the same crate's tests (first ten of fifty).
TEST(SplitMix64, ReferenceOutputs) {
  std::uint64_t counter = 1477776061723855037ULL;
  const std::vector<std::uint64_t> expected = {
      1985237415132408290ULL,  2979275885539914483ULL,  13511426838097143398ULL,
      8488337342461049707ULL,  15141737807933549159ULL, 17093170987380407015ULL,
      16389528042912955399ULL, 13177319091862933652ULL, 10841969400225389492ULL,
      17094824097954834098ULL};
  for (std::uint64_t e : expected) EXPECT_EQ(NextSplitMix64(counter), e);
}

// Seeded and jumped streams, produced with rand_xoshiro 0.6.0 from Debian
// (package librust-rand-xoshiro-dev, compiled with rustc):
//   Xoshiro256StarStar::seed_from_u64(seed), then .jump() `jumps` times,
//   printing the first four next_u64(). seed_from_u64 fills the state with
//   the first four SplitMix64 outputs, the same seeding as SeedLongPeriod.
// For seed 0 the first output 0x99ec5f36cb75f2b4 also matches other
// implementations' published value.
struct StreamVector {
  double seed;
  std::uint64_t jumps;
  Words first;
};

const StreamVector kStreamVectors[] = {
    {96761279.0, 0, {0xf1de9fa8cb3cd2dbULL, 0x8b75de26f90751ebULL, 0xb64adb67d7f452f5ULL, 0x3f4adec541952840ULL}},
    {96761279.0, 1, {0xff10383962c3d786ULL, 0x67b6a13c2c332d03ULL, 0x2d5b37c429c297a9ULL, 0x0024e63e7bd929b5ULL}},
    {96761279.0, 2, {0x5b488c873ddc88e2ULL, 0x0c2fce069169cb53ULL, 0x33d44d55960c59e2ULL, 0x650dfddd0ef0d2fbULL}},
    {2.5E5, 0, {0x9053587eaa0a150aULL, 0x2dc83d2d814f633bULL, 0xb103f55ab7b81b70ULL, 0x08416f69043ef459ULL}},
    {2.5E5, 1, {0xc20e22cb8b277fb6ULL, 0x5f6ca4ae2fd3ffcaULL, 0x9a4cdb81eb397b74ULL, 0x90b2e0836017fe7fULL}},
    {2.5E5, 2, {0xbf0f5c48e10db8b0ULL, 0x4219a2a3fa80666fULL, 0x24e6cb7e54d897acULL, 0x0872025da2b4703cULL}},
    {0.0, 0, {0x99ec5f36cb75f2b4ULL, 0xbf6e1f784956452aULL, 0x1a5f849d4933e6e0ULL, 0x6aa594f1262d2d2cULL}},
    {0.0, 1, {0x376215edc846d62cULL, 0x57c0611de8350ca7ULL, 0xbc46a3515afee385ULL, 0x06c27b341aca7b26ULL}},
    {0.0, 2, {0xa72791f60c825a41ULL, 0x92367e7e4edaa982ULL, 0x144d4f8d4c4400d4ULL, 0x37c9c66827a56ba1ULL}},
};

TEST(Xoshiro256, SeededStreamsMatchIndependentImplementation) {
  for (const StreamVector& v : kStreamVectors) {
    const auto got = Outputs(LongPeriodStream(v.seed, v.jumps), 4);
    EXPECT_EQ(got, std::vector<std::uint64_t>(v.first.begin(), v.first.end()))
        << "seed " << v.seed << " jumps " << v.jumps;
  }
}

TEST(Xoshiro256, SeedMapping) {
  // The same number written two ways is the same seed.
  const auto a = SeedLongPeriod(250000.0);
  const auto b = SeedLongPeriod(2.5E5);
  EXPECT_EQ(Outputs(a, 4), Outputs(b, 4));
  // A fractional seed is not cut down to its whole part, nor a negative one
  // folded onto its magnitude.
  EXPECT_NE(Outputs(SeedLongPeriod(1.5), 4), Outputs(SeedLongPeriod(1.0), 4));
  EXPECT_NE(Outputs(SeedLongPeriod(-7.0), 4), Outputs(SeedLongPeriod(7.0), 4));
  EXPECT_EQ(Outputs(LongPeriodStream(96761279.0, 0), 4), Outputs(SeedLongPeriod(96761279.0), 4));
}

// The generator's step is linear over GF(2) on its 256 state bits: a 256x256
// bit matrix T. T^(2^128) by 128 squarings, applied to a state, must give
// what Jump gives; this checks the published jump polynomial and our use of
// it without trusting either.
struct BitMatrix {
  std::array<Words, 256> column;  // column j = image of state bit j
};

Words Apply(const BitMatrix& m, const Words& v) {
  Words out{0, 0, 0, 0};
  for (int j = 0; j < 256; ++j) {
    if ((v[j / 64] >> (j % 64)) & 1) {
      for (int w = 0; w < 4; ++w) out[w] ^= m.column[j][w];
    }
  }
  return out;
}

BitMatrix StepMatrix() {
  BitMatrix t;
  for (int j = 0; j < 256; ++j) {
    Xoshiro256StarStar g{{0, 0, 0, 0}};
    g.s[j / 64] = std::uint64_t{1} << (j % 64);
    NextBits(g);
    t.column[j] = {g.s[0], g.s[1], g.s[2], g.s[3]};
  }
  return t;
}

BitMatrix Square(const BitMatrix& m) {
  BitMatrix out;
  for (int j = 0; j < 256; ++j) out.column[j] = Apply(m, m.column[j]);
  return out;
}

Words StateOf(const Xoshiro256StarStar& g) { return {g.s[0], g.s[1], g.s[2], g.s[3]}; }

TEST(Xoshiro256, JumpEqualsTwoToThe128Steps) {
  BitMatrix power = StepMatrix();
  // Sanity of the matrix itself: T^(2^10) equals 1024 single steps.
  for (int i = 0; i < 10; ++i) power = Square(power);
  Xoshiro256StarStar stepped = SeedLongPeriod(96761279.0);
  const Words start = StateOf(stepped);
  for (int i = 0; i < 1024; ++i) NextBits(stepped);
  ASSERT_EQ(Apply(power, start), StateOf(stepped));

  for (int i = 10; i < 128; ++i) power = Square(power);
  for (double seed : {96761279.0, 0.0, 2.5E5}) {
    Xoshiro256StarStar g = SeedLongPeriod(seed);
    const Words before = StateOf(g);
    Jump(g);
    EXPECT_EQ(StateOf(g), Apply(power, before)) << "seed " << seed;
  }
}

// Streams are formed by powers of the jump; they must equal jumping one at a
// time, and stream a + b must be stream a jumped b times, up to the largest
// stream number.
TEST(Xoshiro256, StreamNumbersOfAnySizeEqualRepeatedJumps) {
  Xoshiro256StarStar jumped = SeedLongPeriod(96761279.0);
  for (std::uint64_t stream = 0; stream <= 9; ++stream) {
    EXPECT_EQ(StateOf(LongPeriodStream(96761279.0, stream)), StateOf(jumped)) << "stream " << stream;
    Jump(jumped);
  }
  for (std::uint64_t base : {std::uint64_t{1} << 40, ~std::uint64_t{0} - 3}) {
    Xoshiro256StarStar g = LongPeriodStream(2.5E5, base);
    for (int i = 0; i < 3; ++i) Jump(g);
    EXPECT_EQ(StateOf(g), StateOf(LongPeriodStream(2.5E5, base + 3))) << "stream " << base;
  }
}

TEST(Xoshiro256, StreamsDoNotOverlapInTheirFirstOutputs) {
  constexpr int kStreams = 4;
  constexpr int kPerStream = 200000;
  std::vector<std::uint64_t> seen;
  for (int stream = 0; stream < kStreams; ++stream) {
    Xoshiro256StarStar g = LongPeriodStream(96761279.0, stream);
    for (int i = 0; i < kPerStream; ++i) seen.push_back(NextBits(g));
  }
  // 800000 random 64-bit values collide by chance with probability ~2e-8;
  // any repeat means two streams (or one with itself) run over the same numbers.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(UniformFromBits, StaysStrictlyInsideUnitInterval) {
  struct Case {
    std::uint64_t bits;
    double expected;
  };
  const Case cases[] = {
      {0, 0x1p-53},
      {0xfffULL, 0x1p-53},  // bits below the top 52 do not matter
      {~std::uint64_t{0}, 1.0 - 0x1p-53},
      {std::uint64_t{1} << 63, 0.5 + 0x1p-53},
      {(std::uint64_t{1} << 63) - 1, 0.5 - 0x1p-53},
  };
  for (const Case& c : cases) {
    const double u = UniformFromBits(c.bits);
    EXPECT_EQ(u, c.expected) << std::hex << c.bits;
    EXPECT_GT(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}

}  // namespace
