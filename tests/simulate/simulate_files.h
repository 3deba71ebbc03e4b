#pragma once
// Helpers for the simulator tests: run the program in a scratch directory and
// read back what it wrote.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_dir.h"


struct ProgramRun {
  int exit_code = -1;
  std::string error_output;
};

// Runs repgibbs-simulate with the given arguments (each passed as one word).
ProgramRun run_simulator(const std::vector<std::string>& args, const std::filesystem::path& work);

std::string read_file(const std::filesystem::path& path);

// Each non-empty line split on blanks.
std::vector<std::vector<std::string>> read_rows(const std::filesystem::path& path);

struct PedigreeLine {
  std::int64_t animal, sire, dam;
};
std::vector<PedigreeLine> read_pedigree(const std::filesystem::path& path);

struct DataLine {
  std::int64_t animal;
  std::vector<std::int64_t> levels;
  std::vector<double> covariates;
  double observation;
};
std::vector<DataLine> read_data(const std::filesystem::path& path, std::size_t nfix);

// answers.txt as numbers, the final empty line excluded.
std::vector<std::int64_t> read_answers(const std::filesystem::path& path);
