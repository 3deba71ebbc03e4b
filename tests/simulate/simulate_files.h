#pragma once
// Helpers for the simulator tests: run the program in a scratch directory and
// read back what it wrote.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

struct ProgramRun {
  int exitCode = -1;
  std::string errorOutput;
};

// Runs repgibbs-simulate with the given arguments (each passed as one word).
ProgramRun RunSimulator(const std::vector<std::string>& args, const std::filesystem::path& work);

std::string ReadFile(const std::filesystem::path& path);

// Each non-empty line split on blanks.
std::vector<std::vector<std::string>> ReadRows(const std::filesystem::path& path);

struct PedigreeLine {
  std::int64_t animal, sire, dam;
};
std::vector<PedigreeLine> ReadPedigreeLines(const std::filesystem::path& path);

struct DataLine {
  std::int64_t animal;
  std::vector<std::int64_t> levels;
  std::vector<double> covariates;
  double observation;
};
std::vector<DataLine> ReadDataLines(const std::filesystem::path& path, std::size_t nfix);

// answers.txt as numbers, the final empty line excluded.
std::vector<std::int64_t> ReadAnswers(const std::filesystem::path& path);
