// Sweep time of models shaped like a herd book: a herd-year-season effect of
// many levels beside a parity effect of 6 (simulated with
// --herd-year-seasons N --parities 6, one covariate, 4 records each on 2/3 of
// the pedigree), against the same model with 100 herd-year-seasons and
// against a lower bound.
//
//   build/herd_book_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//
// With reference coding (third argument 1) the last level codes nothing, so
// each effect's own block is diagonal and the sweep is that of a small
// effect. With the herd-year-seasons random (third argument 2, as
// repgibbs --random-effect 1 fits them; the parities effect-coded) every
// level has its own column and VE / Vef1 on its diagonal: that block is
// diagonal too.
//
// A record at an effect's last level has -1 in every column of the effect,
// so all off-diagonal elements of the effect's own block of W are non-zero
// (they are kept as one value, not stored). The chain needs every one of
// them, in column order, in the sum of its row: per sweep levels^2
// multiply-subtracts, whatever the storage. The lower bound below counts
// them with the stored entries.
#include <benchmark/benchmark.h>

#include <map>
#include <tuple>
#include <utility>

#include "bench/bench_model.h"
#include "sampler/chain.h"
#include "sampler/deviate_buffer.h"

namespace {

struct Fixture {
  std::unique_ptr<BenchModel> model;
  std::vector<double> rhs;
  SparseEngine engine;
};

// The third argument of a benchmark: 0 effect coding, 1 reference coding,
// 2 effect coding with the herd-year-seasons random.
FixedCoding CodingOf(const benchmark::State& state) {
  return state.range(2) == 1 ? FixedCoding::kReference : FixedCoding::kEffect;
}
bool RandomHerdYearSeasons(const benchmark::State& state) { return state.range(2) == 2; }

Fixture& HerdBook(std::int64_t animals, int herdYearSeasons, FixedCoding coding, bool random = false) {
  static std::map<std::tuple<std::int64_t, int, FixedCoding, bool>, std::unique_ptr<Fixture>> cache;
  auto& slot = cache[{animals, herdYearSeasons, coding, random}];
  if (!slot) {
    slot = std::make_unique<Fixture>();
    std::vector<EffectKind> kinds;
    if (random) kinds = {EffectKind::kRandom};
    slot->model = LoadBenchModel(SimulateHerdBookModel(animals, herdYearSeasons, 6), coding, kinds);
    SparseModel sparse = MakeSparseModel(*slot->model);
    slot->rhs = std::move(sparse.rhs);
    slot->engine = std::move(sparse.engine);
  }
  return *slot;
}

// Non-zero elements of W off the diagonal: stored entries plus the
// elements of the effects' own blocks.
double OffDiagonalElements(const SparseEngine& e) {
  double n = double(EntryCount(e.working));
  for (std::int32_t i = 1; i <= e.layout->nfixcol; ++i)
    n += double(e.levelLast[std::size_t(i)] - e.levelFirst[std::size_t(i)]);
  return n;
}

void SetCounters(benchmark::State& state, const Fixture& f) {
  state.counters["equations"] = double(f.model->layout.neq);
  state.counters["stored"] = double(EntryCount(f.engine.working));
  state.counters["elements"] = OffDiagonalElements(f.engine);
}

void BM_HerdBookSweep(benchmark::State& state) {
  const bool random = RandomHerdYearSeasons(state);
  Fixture& f = HerdBook(state.range(0), int(state.range(1)), CodingOf(state), random);
  const ModelInputs in = MakeModelInputs(f.model->layout, f.rhs, f.model->records, f.model->settings.ndata);
  std::vector<double> b = MakeVector(in.layout->neq);
  VarianceComponents vc{1.5, 2.0, 1.0};
  if (random) vc.vef = {0.5};
  auto source = MakeDeviateBuffer(WholeClassicGenerator{12345});
  SamplerStats stats;
  SparseChain chain = MakeChainView(f.engine);
  SampleLocationEffects(in, vc, chain, b, source, stats);  // away from the zero start
  for (auto _ : state) {
    SampleLocationEffects(in, vc, chain, b, source, stats);
    benchmark::DoNotOptimize(b.data());
  }
  SetCounters(state, f);
}

void BM_HerdBookLowerBound(benchmark::State& state) {
  Fixture& f = HerdBook(state.range(0), int(state.range(1)), CodingOf(state));
  std::vector<double> b = MakeVector(f.model->layout.neq);
  WholeClassicGenerator generator{12345};
  for (auto _ : state) {
    LowerBoundSweep(f.engine, f.rhs, b, generator);
    benchmark::DoNotOptimize(b.data());
  }
  SetCounters(state, f);
}

// Arguments: animals, herd-year-seasons, coding (0 effect, 1 reference, 2
// effect with the herd-year-seasons random).
BENCHMARK(BM_HerdBookSweep)
    ->Args({100000, 100, 0})
    ->Args({100000, 30000, 0})
    ->Args({100000, 100, 1})
    ->Args({100000, 30000, 1})
    ->Args({100000, 100, 2})
    ->Args({100000, 30000, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HerdBookLowerBound)
    ->Args({100000, 100, 0})
    ->Args({100000, 30000, 0})
    ->Args({100000, 100, 1})
    ->Args({100000, 30000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HerdBookSweep)->Args({1000000, 100000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HerdBookLowerBound)->Args({1000000, 100000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HerdBookSweep)->Args({1000000, 8, 1})->Args({1000000, 100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HerdBookLowerBound)->Args({1000000, 8, 1})->Args({1000000, 100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
