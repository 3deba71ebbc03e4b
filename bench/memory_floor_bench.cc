// The least memory a sparse run of a model can hold while its chain runs,
// counted from the model itself: the stored elements of W off its diagonal
// (a 4-byte column and an 8-byte value each), W's 8-byte row offsets, the
// vectors over the equations (r, b, diag(C) and the two posterior moments
// of Solutions.txt), diag(A^-1) and the records of data.txt as the run
// holds them (24 bytes with one fixed effect and one covariate).
// bench/memory_runs.sh sets the whole program's peak beside it.
//
//   build/memory_floor_bench --benchmark_filter='/1000000/0/0'
//
// Arguments: pedigree animals, herd-year-seasons (0: the benchmark model of
// one 100-level effect, otherwise that many beside 6 parities), coding (0
// effect, 1 reference). Counters in MB (10^6 bytes): floor, its parts, and
// the model's counts; estimate_MB is repgibbs-prep's estimate of the run
// (model/memory_estimate.h) from the model's shape.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_model.h"
#include "model/memory_estimate.h"
#include "model/sparse_assembly.h"
#include "model/storage.h"

namespace {

// What repgibbs-prep knows of the model before a run.
ModelShape ShapeOfModel(const LoadedModel& m) {
  ModelShape shape;
  shape.ndata = m.settings.ndata;
  shape.nped = m.settings.nped;
  shape.nanimdata = m.settings.nanimdata;
  shape.ncov = m.settings.ncov;
  for (std::int32_t e = 1; e <= m.settings.nfix; ++e) {
    EffectShape effect;
    effect.levels = std::int64_t(m.settings.nlev[std::size_t(e) - 1]);
    std::vector<std::int32_t> animals;
    for (std::int32_t i = 1; i <= m.settings.ndata; ++i) {
      if (LevelOf(m.records, i, e) != effect.levels) continue;
      ++effect.lastLevelRecords;
      animals.push_back(m.records.animal[std::size_t(i)]);
    }
    std::sort(animals.begin(), animals.end());
    effect.lastLevelAnimals = std::unique(animals.begin(), animals.end()) - animals.begin();
    shape.effects.push_back(effect);
  }
  return shape;
}

void BM_MemoryFloor(benchmark::State& state) {
  const std::int64_t animals = state.range(0);
  const int herdYearSeasons = int(state.range(1));
  const FixedCoding coding = state.range(2) == 1 ? FixedCoding::kReference : FixedCoding::kEffect;
  const std::filesystem::path dir =
      herdYearSeasons == 0 ? SimulateBenchModel(animals) : SimulateHerdBookModel(animals, herdYearSeasons, 6);
  const std::unique_ptr<BenchModel> model = LoadBenchModel(dir, coding);
  std::int64_t entries = 0;
  for (auto _ : state) {
    const SparseEquations equations = AssembleSparseEquations(*model);
    entries = EntryCount(equations.rows);
  }
  const double neq = double(model->layout.neq) + 1.0, nped = double(model->layout.nped) + 1.0;
  const double stored = kStoredEntryBytes * double(entries), offsets = 8.0 * (neq + 1.0);
  const double vectors = 8.0 * 5.0 * neq, inverse = 8.0 * nped, records = DataRecordsBytes(model->settings);
  const auto mb = [](double bytes) { return bytes / 1e6; };
  state.counters["estimate_MB"] = mb(EstimateSparseRun(ShapeOfModel(*model), coding).bytes);
  state.counters["floor_MB"] = mb(stored + offsets + vectors + inverse + records);
  state.counters["entries_MB"] = mb(stored);
  state.counters["offsets_MB"] = mb(offsets);
  state.counters["vectors_MB"] = mb(vectors + inverse);
  state.counters["records_MB"] = mb(records);
  state.counters["stored"] = double(entries);
  state.counters["equations"] = double(model->layout.neq);
}
BENCHMARK(BM_MemoryFloor)
    ->Args({1000000, 0, 0})
    ->Args({10000000, 0, 0})
    ->Args({1000000, 100000, 0})
    ->Args({1000000, 100000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
