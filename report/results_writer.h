#pragma once
// Writing "Results.txt" row by row, so that it always reads: it is created
// (and the "Solutions.txt" of an earlier run removed) only when the chain is
// about to start, each row is flushed when its cycle ends, and a failed
// write (disk full, file size limit) cuts the file back to its last
// complete row before the run stops.
#include <cstdint>
#include <fstream>
#include <string>

#include "io/file_digest.h"

struct ResultsWriter {
  std::string path;           // "Results.txt"
  std::string header;         // its first line
  std::string solutionsPath;  // "Solutions.txt"; it and a stale ".partial" go when the results start
  std::ofstream file;
  std::uintmax_t completeBytes = 0;  // the header and the rows written whole
  std::int64_t rows = 0;
  RunningSha256 written;  // of the completeBytes: a checkpoint keeps it, a resume checks it
};

// Removes the solutions of an earlier run (and a ".partial" left by a killed
// one), then creates or truncates the results and writes the header.
void StartResults(ResultsWriter& writer);

// Writes one row and flushes it. On failure the file is cut back to its
// last complete row and UserError names the cause.
void AppendResultsRow(ResultsWriter& writer, const std::string& row);

// Closes the file of a chain that has ended; UserError when what it held did
// not all arrive.
void FinishResults(ResultsWriter& writer);

// Continues the results of a resumed run: the file is cut back to the
// `bytes` (header and `rows` whole rows) it had at the checkpoint, and rows
// are appended from there. UserError when the file is missing or shorter.
void ResumeResults(ResultsWriter& writer, std::uintmax_t bytes, std::int64_t rows);

// Why the file at `path` cannot be resumed at `bytes` whose SHA-256 is
// `sha256` (missing, shorter, or its rows changed since they were written),
// or "" when it can; checked for every chain before any file changes.
std::string ResumeProblem(const std::string& path, std::uintmax_t bytes, const std::string& sha256);
