// Cost of one uniform from each source (the sampler draws at least one per
// equation per sweep), and of the stream jump and classic jump-ahead.
#include <benchmark/benchmark.h>

#include "sampler/generators/classic_generator.h"
#include "sampler/generators/xoshiro256.h"

namespace {

template <typename Rng>
void SumUniforms(benchmark::State& state, Rng rng) {
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) sum += NextUniform(rng);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_ClassicUniform(benchmark::State& state) { SumUniforms(state, ClassicGenerator{96761279.0}); }
void BM_Xoshiro256Uniform(benchmark::State& state) { SumUniforms(state, SeedLongPeriod(96761279.0)); }

void BM_Xoshiro256Jump(benchmark::State& state) {
  Xoshiro256StarStar g = SeedLongPeriod(96761279.0);
  for (auto _ : state) {
    Jump(g);
    benchmark::DoNotOptimize(g.s[0]);
  }
}

void BM_ClassicJump(benchmark::State& state) {
  double s = 96761279.0;
  std::uint64_t k = 0x123456789abcdefULL;
  for (auto _ : state) {
    s = JumpClassic(s, k++);
    benchmark::DoNotOptimize(s);
  }
}

BENCHMARK(BM_ClassicUniform);
BENCHMARK(BM_Xoshiro256Uniform);
BENCHMARK(BM_Xoshiro256Jump);
BENCHMARK(BM_ClassicJump);

}  // namespace
