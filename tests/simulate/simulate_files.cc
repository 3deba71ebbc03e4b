/*
 * Runs the simulator binary through the shell and reads back the text files it writes.
 * RunSimulator single-quotes each argument, discards stdout and sends stderr to a log in the work
 * directory. It returns the exit code together with that log's text. ReadFile underlies every
 * reader. ReadRows splits non-blank lines on whitespace, and the pedigree and data readers convert
 * those words with stoll and stod, throwing runtime_error on rows of the wrong width.
 */
#include "simulate_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  // Each embedded quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'
  // and the shell sees one word.
  for (char c : word) quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ProgramRun RunSimulator(const std::vector<std::string>& args, const std::filesystem::path& work) {
  std::string command = ShellQuote(REPGIBBS_SIMULATE_BINARY);
  // Appended piecewise: "literal" + string trips a false -Wrestrict in g++ 12.
  for (const std::string& a : args) command.append(" ").append(ShellQuote(a));
  const std::filesystem::path err = work / "stderr.log";
  // The log lives in work and is removed once read, so the directory keeps only what the simulator
  // itself wrote.
  command.append(" >/dev/null 2>").append(ShellQuote(err.string()));
  const int status = std::system(command.c_str());
  ProgramRun run;
  // A run ended by a signal reports -1 rather than an exit status.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errorOutput = ReadFile(err);
  std::filesystem::remove(err);
  return run;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::vector<std::string>> ReadRows(const std::filesystem::path& path) {
  std::istringstream in(ReadFile(path));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    // Blank and whitespace-only lines are dropped, so row indices need not match line numbers.
    if (!row.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<PedigreeLine> ReadPedigreeLines(const std::filesystem::path& path) {
  std::vector<PedigreeLine> lines;
  for (const auto& row : ReadRows(path)) {
    if (row.size() != 3) throw std::runtime_error("pedigree line without 3 fields");
    lines.push_back({std::stoll(row[0]), std::stoll(row[1]), std::stoll(row[2])});
  }
  return lines;
}

std::vector<DataLine> ReadDataLines(const std::filesystem::path& path, std::size_t nfix) {
  std::vector<DataLine> lines;
  for (const auto& row : ReadRows(path)) {
    if (row.size() < nfix + 2) throw std::runtime_error("data line too short");
    DataLine line;
    line.animal = std::stoll(row[0]);
    for (std::size_t j = 0; j < nfix; ++j) line.levels.push_back(std::stoll(row[1 + j]));
    // Words between the levels and the last word are covariates: with nfix 2, a 5-word row gives k
    // = 3 only, so it has one covariate and the observation at index 4.
    for (std::size_t k = 1 + nfix; k + 1 < row.size(); ++k) line.covariates.push_back(std::stod(row[k]));
    line.observation = std::stod(row.back());
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::int64_t> ReadAnswers(const std::filesystem::path& path) {
  std::istringstream in(ReadFile(path));
  std::vector<std::int64_t> answers;
  // Reading stops at the first empty line, such as the one a final blank line produces.
  std::string line;
  while (std::getline(in, line) && !line.empty()) answers.push_back(std::stoll(line));
  return answers;
}
