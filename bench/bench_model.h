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
#include "model/data_file.h"
#include "model/equation_layout.h"
#include "model/pedigree.h"
#include "model/sparse_assembly.h"
#include "model/storage.h"
#include "sampler/sparse_engine.h"
#include "simulate_run.h"

struct BenchModel {
  std::filesystem::path dir;
  RunSettings settings;
  DerivedCounts counts;
  EquationLayout layout;
  DataRecords records;
  std::vector<PedigreeRecord> pedigree;
};

inline std::filesystem::path SimulateBenchModel(std::int64_t animals, double withRecords = 2.0 / 3.0) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("repgibbs-bench-" + std::to_string(animals) + "-" + std::to_string(int(withRecords * 1000)));
  if (!std::filesystem::exists(dir / "answers.txt")) {
    SimulateOptions options;
    options.out_dir = dir.string();
    options.animals = animals;
    options.generations = 5;
    options.with_records = withRecords;
    options.records = {4, 4};
    options.effect_levels = {100};
    options.covariates = 1;
    options.seed = 1;
    options.chain = {false, 100, 0, 10};
    options.answer_seed = 12345;
    run_simulation(options);
  }
  return dir;
}

inline std::unique_ptr<BenchModel> LoadBenchModel(const std::filesystem::path& dir) {
  auto m = std::make_unique<BenchModel>();
  m->dir = dir;
  std::ifstream answers(dir / "answers.txt");
  std::ostringstream prompts, warnings;
  FreeInput console = MakeFreeInput(answers, "console");
  m->settings = RunDialogue(console, prompts);
  m->counts = DeriveCounts(m->settings);
  m->layout = MakeEquationLayout(m->settings, m->counts);
  m->records = CreateDataRecords(m->settings);
  std::ifstream data(dir / "data.txt");
  ReadDataFile(data, "data.txt", m->settings, m->counts, m->records, warnings);
  std::ifstream pedi(dir / "pedi.txt");
  m->pedigree = ReadPedigree(pedi, "pedi.txt", m->settings.nped, warnings);
  return m;
}

inline SparseEngine MakeBenchSparseEngine(const BenchModel& m, std::vector<double>& rhs) {
  SparseEquations equations = AssembleSparseEquations(m.settings, m.layout, m.records);
  rhs = equations.r;
  return MakeSparseEngine(m.layout, std::move(equations), BuildSparseInverseRelationship(m.pedigree, m.settings.nped));
}
