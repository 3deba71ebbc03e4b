// Time to the first sweep against the time of a sweep: the steps a sparse
// run takes before its chain (reading data.txt, building the equations,
// reading pedi.txt, A^-1 and the engine), each timed by wall clock and by the
// CPU time of the whole process (all its threads), and whole chain sweeps of
// the model that results.
//
//   build/startup_bench --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
//
// Counters (seconds): read_data, read_pedigree, engine (the equations, A^-1
// and the engine) and start, their sum; cpu_start, the process CPU time of the same; sweeps_to_start,
// start divided by the mean time of the chain sweeps timed after it.
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "bench/bench_model.h"
#include "model/sparse_assembly.h"
#include "sampler/chain.h"
#include "sampler/deviate_buffer.h"

namespace {

struct Clock {
  double wall = 0.0, cpu = 0.0;
  static Clock Now() {
    timespec w{}, c{};
    clock_gettime(CLOCK_MONOTONIC, &w);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c);
    return {double(w.tv_sec) + 1e-9 * double(w.tv_nsec), double(c.tv_sec) + 1e-9 * double(c.tv_nsec)};
  }
};

std::filesystem::path ModelDir(std::int64_t animals, int herdYearSeasons) {
  return herdYearSeasons == 0 ? SimulateBenchModel(animals) : SimulateHerdBookModel(animals, herdYearSeasons, 6);
}

// The start of a sparse run, step by step, as the program takes them.
void BM_StartUp(benchmark::State& state) {
  const std::filesystem::path dir = ModelDir(state.range(0), int(state.range(1)));
  const int sweeps = 3;
  for (auto _ : state) {
    std::ifstream answers(dir / "answers.txt");
    std::ostringstream prompts, warnings;
    FreeInput console = MakeFreeInput(answers, "console");
    LoadedModel model = DescribeModel(RunDialogue(console, prompts));
    const Clock t0 = Clock::Now();
    Clock t1;
    const auto open = [&](const char* name) {
      return [path = dir / name] { return std::shared_ptr<std::istream>(new std::ifstream(path)); };
    };
    ReadModelFiles(model, open("data.txt"), open("pedi.txt"), warnings, [&](const LoadedModel&) { t1 = Clock::Now(); });
    const Clock t2 = Clock::Now();
    const SparseModel sparse = MakeSparseModel(model);
    const Clock t4 = Clock::Now();

    const ModelInputs in = MakeModelInputs(model.layout, sparse.rhs, model.records, model.settings.ndata);
    ChainState chainState = StartingChainState(model.counts, VarianceComponents{});
    auto source = MakeDeviateBuffer(WholeClassicGenerator{12345});
    DerivedCounts counts = model.counts;
    counts.ncycles = sweeps;
    counts.nburn = 0;
    SparseChain chain = MakeChainView(sparse.engine);
    ContinueChain(in, counts, 1, chain, chainState, source, [](const ChainState&) {});
    const Clock t5 = Clock::Now();

    state.counters["read_data"] = t1.wall - t0.wall;
    state.counters["read_pedigree"] = t2.wall - t1.wall;
    state.counters["engine"] = t4.wall - t2.wall;
    state.counters["start"] = t4.wall - t0.wall;
    state.counters["cpu_start"] = t4.cpu - t0.cpu;
    state.counters["sweep"] = (t5.wall - t4.wall) / sweeps;
    state.counters["cpu_sweep"] = (t5.cpu - t4.cpu) / sweeps;
    state.counters["sweeps_to_start"] = (t4.wall - t0.wall) / ((t5.wall - t4.wall) / sweeps);
  }
}
BENCHMARK(BM_StartUp)->Args({1000000, 0})->Args({1000000, 100000})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
