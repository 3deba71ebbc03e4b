// Sweep time of models shaped like a herd book: a herd-year-season effect of
// many levels beside a parity effect of 6 (simulated with
// --herd-year-seasons N --parities 6, one covariate, 4 records each on 2/3 of
// the pedigree), against the same model with 100 herd-year-seasons and
// against a lower bound.
//
//   build/herd_book_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//
// A record at an effect's last level has -1 in every column of the effect,
// so all off-diagonal elements of the effect's own block of W are non-zero
// (they are kept as one value, not stored). The chain needs every one of
// them, in column order, in the sum of its row: per sweep levels^2
// multiply-subtracts, whatever the storage. The lower bound below counts
// them with the stored entries.
#include <benchmark/benchmark.h>

#include <map>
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

Fixture& HerdBook(std::int64_t animals, int herdYearSeasons) {
  static std::map<std::pair<std::int64_t, int>, std::unique_ptr<Fixture>> cache;
  auto& slot = cache[{animals, herdYearSeasons}];
  if (!slot) {
    slot = std::make_unique<Fixture>();
    slot->model = LoadBenchModel(SimulateHerdBookModel(animals, herdYearSeasons, 6));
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
  Fixture& f = HerdBook(state.range(0), int(state.range(1)));
  const ModelInputs in = MakeModelInputs(f.model->layout, f.rhs, f.model->records, f.model->settings.ndata);
  std::vector<double> b = MakeVector(in.layout->neq);
  VarianceComponents vc{1.5, 2.0, 1.0};
  auto source = MakeDeviateBuffer(WholeClassicGenerator{12345});
  SamplerStats stats;
  SparseChain chain{&f.engine};
  SampleLocationEffects(in, vc, chain, b, source, stats);  // away from the zero start
  for (auto _ : state) {
    SampleLocationEffects(in, vc, chain, b, source, stats);
    benchmark::DoNotOptimize(b.data());
  }
  SetCounters(state, f);
}

void BM_HerdBookLowerBound(benchmark::State& state) {
  Fixture& f = HerdBook(state.range(0), int(state.range(1)));
  std::vector<double> b = MakeVector(f.model->layout.neq);
  WholeClassicGenerator generator{12345};
  for (auto _ : state) {
    LowerBoundSweep(f.engine, f.rhs, b, generator);
    benchmark::DoNotOptimize(b.data());
  }
  SetCounters(state, f);
}

BENCHMARK(BM_HerdBookSweep)->Args({100000, 100})->Args({100000, 30000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HerdBookLowerBound)->Args({100000, 100})->Args({100000, 30000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HerdBookSweep)->Args({1000000, 100000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HerdBookLowerBound)->Args({1000000, 100000})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
