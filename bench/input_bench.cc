// Reading speed of "data.txt" and "pedi.txt" (bytes per second of file text),
// on the simulated benchmark model of 10^6 pedigree animals.
//
//   build/input_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/bench_model.h"
#include "model/data_file.h"

namespace {

// The directory is computed once per process through this static, and SimulateOnce skips the
// simulation if answers.txt is already there, so both benchmarks and later runs read the same
// 10^6-animal model.
const std::filesystem::path& ModelDir() {
  static const std::filesystem::path dir = SimulateBenchModel(1000000);
  return dir;
}

void BM_ReadDataFile(benchmark::State& state) {
  // The whole model is loaded outside the timed loop only for its settings and counts, which
  // ReadDataFile needs; the loop then times the reading of data.txt alone.
  auto model = LoadBenchModel(ModelDir());
  const auto bytes = std::filesystem::file_size(ModelDir() / "data.txt");
  std::ostringstream warnings;
  for (auto _ : state) {
    // A new stream and new empty records on each iteration, so every pass reads the whole file
    // from its start.
    std::ifstream data(ModelDir() / "data.txt");
    DataRecords records = CreateDataRecords(model->settings);
    ReadDataFile(data, "data.txt", model->settings, model->counts, records, warnings);
    benchmark::DoNotOptimize(records.observation.data());
  }
  // The rate is the file's size in bytes times the iterations, so it measures text read rather
  // than records parsed.
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond);

void BM_ReadPedigree(benchmark::State& state) {
  auto model = LoadBenchModel(ModelDir());
  const auto bytes = std::filesystem::file_size(ModelDir() / "pedi.txt");
  std::ostringstream warnings;
  for (auto _ : state) {
    std::ifstream pedi(ModelDir() / "pedi.txt");
    // DoNotOptimize on the returned pedigree keeps the read from being discarded.
    benchmark::DoNotOptimize(ReadPedigree(pedi, "pedi.txt", model->settings.nped, warnings));
  }
  state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_ReadPedigree)->Unit(benchmark::kMillisecond);

}  // namespace
