// Time to simulate and write a benchmark data set: 4 records on 2/3 of the
// pedigree, one fixed effect with 100 levels, one covariate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "simulate_options.h"
#include "simulate_run.h"

static void BM_SimulateBenchmarkModel(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("repgibbs-simulate-bench-" + std::to_string(::getpid()));
  simulate::SimulateOptions options;
  options.outDir = dir.string();
  options.animals = state.range(0);
  options.generations = 5;
  options.withRecords = 2.0 / 3.0;
  options.records = {4, 4};
  options.effectLevels = {100};
  options.covariates = 1;
  options.seed = 1;
  for (auto _ : state) simulate::RunSimulation(options);
  state.counters["records"] = static_cast<double>(4 * std::llround(options.animals * 2.0 / 3.0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SimulateBenchmarkModel)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
