// Inbreeding coefficients (Meuwissen & Luo) and the inverse relationship
// matrix built with them, up to 10^6 animals:
//  - the benchmark models of the simulator (5 generations, sires a tenth of
//    the males), as the program reads them;
//  - deep pedigrees: 10 generations of equal size, 100 sires per generation,
//    dams at random, animals numbered youngest first (every animal has up to
//    thousands of ancestors).
//
//   build/inbreeding_bench --benchmark_filter=Inbreeding
#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include "bench/bench_model.h"
#include "model/inbreeding.h"

namespace {

const std::vector<PedigreeRecord>& SimulatedPedigree(std::int64_t animals) {
  static std::map<std::int64_t, std::unique_ptr<BenchModel>> cache;
  auto& slot = cache[animals];
  if (!slot) slot = LoadBenchModel(SimulateBenchModel(animals));
  return slot->pedigree;
}

const std::vector<PedigreeRecord>& DeepPedigree(std::int32_t animals) {
  static std::map<std::int32_t, std::vector<PedigreeRecord>> cache;
  auto& p = cache[animals];
  if (p.empty()) {
    const std::int32_t generations = 10, size = animals / generations, sires = 100;
    std::mt19937_64 rng(7);
    // Birth index k gets number animals - k: the youngest are numbered first.
    const auto number = [&](std::int32_t k) { return animals - k; };
    for (std::int32_t k = 0; k < animals; ++k) {
      const std::int32_t g = k / size;
      if (g == 0) {
        p.push_back({number(k), 0, 0});
        continue;
      }
      const std::int32_t first = (g - 1) * size;
      const std::int32_t s = first + std::int32_t(rng() % sires);
      const std::int32_t d = first + sires + std::int32_t(rng() % std::uint64_t(size - sires));
      p.push_back({number(k), number(s), number(d)});
    }
  }
  return p;
}

void Report(benchmark::State& state, const std::vector<double>& f) {
  double sum = 0.0, largest = 0.0;
  for (std::size_t a = 1; a < f.size(); ++a) sum += f[a], largest = std::max(largest, f[a]);
  state.counters["mean_F"] = sum / double(f.size() - 1);
  state.counters["max_F"] = largest;
}

void BM_InbreedingSimulated(benchmark::State& state) {
  const auto& p = SimulatedPedigree(state.range(0));
  std::vector<double> f;
  for (auto _ : state) f = InbreedingCoefficients(p, std::int32_t(state.range(0)), "pedi.txt");
  Report(state, f);
}
BENCHMARK(BM_InbreedingSimulated)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_InbreedingDeep(benchmark::State& state) {
  const auto& p = DeepPedigree(std::int32_t(state.range(0)));
  std::vector<double> f;
  for (auto _ : state) f = InbreedingCoefficients(p, std::int32_t(state.range(0)), "pedi.txt");
  Report(state, f);
}
BENCHMARK(BM_InbreedingDeep)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The sparse inverse without and with the coefficients: what --inbreeding
// adds to building the matrix.
void BM_SparseInverse(benchmark::State& state) {
  const auto& p = DeepPedigree(std::int32_t(state.range(0)));
  const std::vector<double> f =
      state.range(1) != 0 ? InbreedingCoefficients(p, std::int32_t(state.range(0)), "pedi.txt") : std::vector<double>{};
  for (auto _ : state) benchmark::DoNotOptimize(BuildSparseInverseRelationship(p, std::int32_t(state.range(0)), f));
}
BENCHMARK(BM_SparseInverse)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
