#pragma once
// Models for the benchmarks: simulated with the example simulator (a fixed
// seed, generations of full-sib families, 4 records each on 2/3 of the
// pedigree, one fixed effect with 100 levels, one covariate), written to a
// temporary directory and loaded the way the program loads them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "driver/dialogue.h"
#include "model/load_model.h"
#include "sampler/deviates.h"
#include "sampler/sparse_engine.h"
#include "simulate_run.h"

using BenchModel = LoadedModel;

// Simulates the model into `dir` once (later calls find it there).
inline std::filesystem::path SimulateOnce(const std::filesystem::path& dir, std::int64_t animals, double withRecords,
                                          std::vector<int> levels, std::vector<simulate::LevelPattern> patterns) {
  if (!std::filesystem::exists(dir / "answers.txt")) {
    simulate::SimulateOptions options;
    options.outDir = dir.string();
    options.animals = animals;
    options.generations = 5;
    options.withRecords = withRecords;
    options.records = {4, 4};
    options.effectLevels = std::move(levels);
    options.effectPatterns = std::move(patterns);
    options.covariates = 1;
    options.seed = 1;
    options.chain = {false, 100, 0, 10};
    options.answerSeed = 12345;
    simulate::RunSimulation(options);
  }
  return dir;
}

inline std::filesystem::path SimulateBenchModel(std::int64_t animals, double withRecords = 2.0 / 3.0) {
  return SimulateOnce(std::filesystem::temp_directory_path() /
                          ("repgibbs-bench-" + std::to_string(animals) + "-" + std::to_string(int(withRecords * 1000))),
                      animals, withRecords, {100}, {});
}

// A herd book's shape: a herd-year-season effect of `herdYearSeasons` levels
// (an animal's records in consecutive levels) and a parity effect of
// `parities` levels; otherwise as above.
inline std::filesystem::path SimulateHerdBookModel(std::int64_t animals, int herdYearSeasons, int parities) {
  return SimulateOnce(
      std::filesystem::temp_directory_path() / ("repgibbs-bench-herdbook-" + std::to_string(animals) + "-" +
                                                std::to_string(herdYearSeasons) + "-" + std::to_string(parities)),
      animals, 2.0 / 3.0, {herdYearSeasons, parities},
      {simulate::LevelPattern::kHerdYearSeason, simulate::LevelPattern::kParity});
}

// The obvious work of a sweep and nothing else: per position one generator
// step, the logarithm, square root and divisions of the normal deviate, then
// one multiply-subtract per non-zero element of its row of W (the stored
// entries, and the elements of a fixed effect's own block, kept as one
// value), in sequence.
template <typename Generator>
void LowerBoundSweep(const SparseEngine& e, const std::vector<double>& rhs, std::vector<double>& b,
                     Generator& generator) {
  const SparseRows& w = e.working;
  const std::int32_t neq = e.layout->neq, nfixcol = e.layout->nfixcol;
  for (std::int32_t i = 1; i <= neq; ++i) {
    const double z = NormalFromUniform(NextUniform(generator));
    double t = rhs[i];
    for (std::int64_t k = w.start[i]; k < w.start[i + 1]; ++k) t = t - b[w.column[k]] * w.value[k];
    if (i <= nfixcol) {
      const double v = e.levelValue[std::size_t(i)];
      const std::int32_t last = e.levelLast[std::size_t(i)];
      for (std::int32_t j = e.levelFirst[std::size_t(i)]; j < last; ++j) t = t - b[j] * v;
    }
    b[i] = t * 1e-9 + z;
  }
}

// `kinds`: how each effect enters the equations (effect i at [i - 1];
// empty: every effect fixed), as --random-effect sets them.
inline std::unique_ptr<BenchModel> LoadBenchModel(const std::filesystem::path& dir,
                                                  FixedCoding coding = FixedCoding::kEffect,
                                                  std::vector<EffectKind> kinds = {}) {
  std::ifstream answers(dir / "answers.txt"), data(dir / "data.txt"), pedi(dir / "pedi.txt");
  std::ostringstream prompts, warnings;
  FreeInput console = MakeFreeInput(answers, "console");
  RunSettings settings = RunDialogue(console, prompts);
  settings.effectKinds = std::move(kinds);
  return std::make_unique<BenchModel>(LoadModel(settings, data, pedi, warnings, coding));
}
