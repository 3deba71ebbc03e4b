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
  throw RunError("cannot write \"" + std::filesystem::path(w.path).filename().string() + "\": " + cause + "; it was cut back to its last complete row (" +
                 std::to_string(w.rows) + (w.rows == 1 ? " saved sample" : " saved samples") + ")");
}

}  // namespace

void StartResults(ResultsWriter& w) {
  std::remove(w.solutionsPath.c_str());
  std::remove((w.solutionsPath + ".partial").c_str());
  w.file.open(w.path, std::ios::trunc | std::ios::binary);
  if (!w.file) {
    throw RunError("cannot create \"" + std::filesystem::path(w.path).filename().string() + "\": " +
                   std::strerror(errno));
  }
  w.completeBytes = 0;
  w.rows = 0;
  WriteWhole(w, w.header);
}

void AppendResultsRow(ResultsWriter& w, const std::string& row) {
  WriteWhole(w, row);
  ++w.rows;
}
