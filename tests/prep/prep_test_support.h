// Small helpers shared by the repgibbs-prep tests: a fresh folder per test
// and whole-file reads and writes.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "prep_settings.h"
#include "preparation.h"
#include "tests/temp_dir.h"

namespace prep {

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Settings for a data table "records.csv" (animal,herd,age,y) and a
// pedigree "pedigree.csv" written into `dir`.
inline PrepSettings BasicSettings(const TempDir& dir) {
  PrepSettings settings;
  settings.dataPath = dir.file("records.csv");
  settings.pedigreePath = dir.file("pedigree.csv");
  settings.outDir = dir.file("out");
  settings.animalColumn = "animal";
  settings.fixedColumns = {"herd"};
  settings.covariateColumns = {"age"};
  settings.traitColumns = {"y"};
  return settings;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number printed after `label` in the preparation report, -1 if absent.
inline long ReportCount(const std::string& report, const std::string& label) {
  auto at = report.find(label);
  if (at == std::string::npos) return -1;
  return std::strtol(report.c_str() + at + label.size(), nullptr, 10);
}

// Runs the built repgibbs-prep with `arguments`; its standard output and
// error go to stdout.txt and stderr.txt in `dir`. Returns the exit status.
inline int RunPrep(const std::string& arguments, const TempDir& dir) {
  const std::string command =
      std::string(PREP_BINARY) + " " + arguments + " >" + dir.file("stdout.txt") + " 2>" + dir.file("stderr.txt");
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace prep
