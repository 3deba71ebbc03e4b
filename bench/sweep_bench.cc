// Time per sweep of the sparse engine against the size of the model, against
// a lower bound that does only the obvious work of a sweep, and against the
// dense reference engine.
//
//   build/sweep_bench --benchmark_filter=Sparse
//
// Counters: ns_per_nonzero (per stored entry of the working coefficients),
// nonzeros, equations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

#include "bench/bench_model.h"
#include "model/design.h"
#include "report/solutions_file.h"
#include "sampler/chain.h"
#include "sampler/dense_engine.h"
#include "sampler/deviate_buffer.h"

namespace {

struct SparseFixture {
  std::unique_ptr<BenchModel> model;
  std::vector<double> rhs;
  SparseEngine engine;
};

SparseFixture& Sparse(std::int64_t animals) {
  static std::map<std::int64_t, std::unique_ptr<SparseFixture>> cache;
  auto& slot = cache[animals];
  if (!slot) {
    slot = std::make_unique<SparseFixture>();
    slot->model = LoadBenchModel(SimulateBenchModel(animals));
    SparseModel sparse = MakeSparseModel(*slot->model);
    slot->rhs = std::move(sparse.rhs);
    slot->engine = std::move(sparse.engine);
  }
  return *slot;
}

void SetCounters(benchmark::State& state, std::int64_t nonzeros, std::int32_t neq) {
  state.counters["nonzeros"] = double(nonzeros);
  state.counters["equations"] = double(neq);
  state.counters["ns_per_nonzero"] = benchmark::Counter(
      double(nonzeros) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Location sweeps (every position drawn once per iteration), deviates
// buffered as the program draws them.
template <typename Engine>
void TimeLocationSweeps(benchmark::State& state, const ModelInputs& in, Engine& engine) {
  std::vector<double> b = MakeVector(in.layout->neq);
  VarianceComponents vc{1.5, 2.0, 1.0};
  auto source = MakeDeviateBuffer(WholeClassicGenerator{12345});
  SamplerStats stats;
  SampleLocationEffects(in, vc, engine, b, source, stats);  // away from the zero start
  for (auto _ : state) {
    SampleLocationEffects(in, vc, engine, b, source, stats);
    benchmark::DoNotOptimize(b.data());
  }
  state.counters["equations"] = double(in.layout->neq);
}

ModelInputs SparseInputs(const SparseFixture& f) {
  return MakeModelInputs(f.model->layout, f.rhs, f.model->records, f.model->settings.ndata);
}

void BM_SparseSweep(benchmark::State& state) {
  SparseFixture& f = Sparse(state.range(0));
  SparseChain chain{&f.engine};
  TimeLocationSweeps(state, SparseInputs(f), chain);
  SetCounters(state, EntryCount(f.engine.working), f.model->layout.neq);
}
BENCHMARK(BM_SparseSweep)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A whole sweep of the chain: locations, report vector, the three variances.
void BM_SparseChainSweep(benchmark::State& state) {
  SparseFixture& f = Sparse(state.range(0));
  const ModelInputs in = SparseInputs(f);
  ChainState chainState = StartingChainState(f.model->counts, VarianceComponents{});
  auto source = MakeDeviateBuffer(WholeClassicGenerator{12345});
  DerivedCounts oneSweep = f.model->counts;
  oneSweep.ncycles = 1;
  oneSweep.nburn = 0;
  SparseChain chain{&f.engine};
  for (auto _ : state) {
    chainState.cycle = 0;
    ContinueChain(in, oneSweep, 1, chain, chainState, source, [](const ChainState&) {});
  }
  SetCounters(state, EntryCount(f.engine.working), f.model->layout.neq);
}
BENCHMARK(BM_SparseChainSweep)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LowerBound(benchmark::State& state) {
  SparseFixture& f = Sparse(state.range(0));
  std::vector<double> b = MakeVector(f.model->layout.neq);
  WholeClassicGenerator generator{12345};
  for (auto _ : state) {
    LowerBoundSweep(f.engine, f.rhs, b, generator);
    benchmark::DoNotOptimize(b.data());
  }
  SetCounters(state, EntryCount(f.engine.working), f.model->layout.neq);
}
BENCHMARK(BM_LowerBound)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The dense reference engine at a few sizes, and against the sparse engine
// at about 10 000 equations (6 000 pedigree animals, 4 000 with 4 records
// each): the same sweep, the same numbers.
struct DenseFixture {
  std::unique_ptr<BenchModel> model;
  DenseStorage storage;
};

DenseFixture& Dense(std::int64_t animals) {
  static std::map<std::int64_t, std::unique_ptr<DenseFixture>> cache;
  auto& f = cache[animals];
  if (!f) {
    f = std::make_unique<DenseFixture>();
    f->model = LoadBenchModel(SimulateBenchModel(animals));
    f->storage = AssembleDenseStorage(*f->model);
  }
  return *f;
}

void BM_DenseSweep(benchmark::State& state) {
  DenseFixture& f = Dense(state.range(0));
  const DenseEngine engine = MakeDenseEngine(f.model->layout, f.storage);
  DenseChain chain = MakeChainView(engine);
  const ModelInputs in = MakeModelInputs(f.model->layout, f.storage.mme.r, f.model->records, f.model->settings.ndata);
  TimeLocationSweeps(state, in, chain);
}
// About 500, 1 000 and 2 000 equations, then about 10 000.
BENCHMARK(BM_DenseSweep)->Arg(240)->Arg(540)->Arg(1140)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseSweep)->Arg(6000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SparseSweep10k(benchmark::State& state) {
  SparseFixture& f = Sparse(6000);
  SparseChain chain{&f.engine};
  TimeLocationSweeps(state, SparseInputs(f), chain);
}
BENCHMARK(BM_SparseSweep10k)->Unit(benchmark::kMicrosecond);

// What keeping the posterior moments of every position costs per saved
// cycle, to compare with one sweep of the same model.
void BM_AccumulateSolutions(benchmark::State& state) {
  SparseFixture& f = Sparse(state.range(0));
  std::vector<double> b = MakeVector(f.model->layout.neq);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = 0.001 * double(i % 1000);
  SolutionMoments moments = MakeSolutionMoments(f.model->layout.neq);
  for (auto _ : state) AddSample(moments, b);
  state.counters["equations"] = double(f.model->layout.neq);
}
BENCHMARK(BM_AccumulateSolutions)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
