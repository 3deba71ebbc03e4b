#include "report/results_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "io/run_error.h"

namespace {

// Writes the line; on failure the file keeps only what was complete before.
void WriteWhole(ResultsWriter& w, const std::string& line) {
  w.file << line << '\n';
  if (w.file.flush()) {
    w.completeBytes += line.size() + 1;
    return;
  }
  const std::string cause = std::strerror(errno);
  w.file.close();
  std::error_code ignored;
  std::filesystem::resize_file(w.path, w.completeBytes, ignored);
  throw RunError("cannot write \"" + std::filesystem::path(w.path).filename().string() + "\": " + cause +
                 "; it was cut back to its last complete row (" + std::to_string(w.rows) +
                 (w.rows == 1 ? " saved sample" : " saved samples") + ")");
}

}  // namespace

void StartResults(ResultsWriter& w) {
  std::remove(w.solutionsPath.c_str());
  std::remove((w.solutionsPath + ".partial").c_str());
  w.file.open(w.path, std::ios::trunc | std::ios::binary);
  if (!w.file) {
    throw RunError("cannot create \"" + std::filesystem::path(w.path).filename().string() +
                   "\": " + std::strerror(errno));
  }
  w.completeBytes = 0;
  w.rows = 0;
  WriteWhole(w, w.header);
}

void AppendResultsRow(ResultsWriter& w, const std::string& row) {
  WriteWhole(w, row);
  ++w.rows;
}

std::string ResumeProblem(const std::string& path, std::uintmax_t bytes) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size >= bytes) return "";
  return "cannot resume: \"" + name + "\" " + (error ? "is missing" : "has " + std::to_string(size) + " bytes") +
         ", the checkpoint needs its first " + std::to_string(bytes) + " bytes as they were written";
}

void ResumeResults(ResultsWriter& w, std::uintmax_t bytes, std::int64_t rows) {
  const std::string name = std::filesystem::path(w.path).filename().string();
  if (const std::string problem = ResumeProblem(w.path, bytes); !problem.empty()) throw RunError(problem);
  std::error_code error;
  std::filesystem::resize_file(w.path, bytes, error);
  if (error) throw RunError("cannot resume: cannot cut \"" + name + "\" back to its checkpoint: " + error.message());
  std::remove(w.solutionsPath.c_str());
  std::remove((w.solutionsPath + ".partial").c_str());
  w.file.open(w.path, std::ios::app | std::ios::binary);
  if (!w.file) throw RunError("cannot resume: cannot open \"" + name + "\": " + std::strerror(errno));
  w.completeBytes = bytes;
  w.rows = rows;
}
