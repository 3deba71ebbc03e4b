/*
 * Keeps the results file a sequence of whole lines. Every write goes through WriteWhole, which
 * flushes and only then advances completeBytes and the running SHA-256. StartResults and
 * ResumeResults set these up, for a fresh file or for one cut back to a checkpoint. ResumeProblem
 * compares a file with a checkpoint's byte count and digest without changing it.
 */
#include "report/results_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "formats/atomic_file.h"
#include "io/file_digest.h"
#include "io/user_error.h"

namespace {

// Writes the line; on failure the file keeps only what was complete before.
void WriteWhole(ResultsWriter& w, const std::string& line) {
  w.file << line << '\n';
  // A line is counted only after a successful flush, so completeBytes and the digest cover exactly
  // the bytes known to be whole, header included.
  if (w.file.flush()) {
    w.completeBytes += line.size() + 1;
    w.written.Add(line);
    w.written.Add("\n");
    return;
  }
  // errno is read before close, which could change it.
  const std::string cause = std::strerror(errno);
  w.file.close();
  std::error_code ignored;
  // Truncation errors are ignored so that the write error is the one reported.
  std::filesystem::resize_file(w.path, w.completeBytes, ignored);
  throw UserError("cannot write \"" + std::filesystem::path(w.path).filename().string() + "\": " + cause +
                 "; it was cut back to its last complete row (" + std::to_string(w.rows) +
                 (w.rows == 1 ? " saved sample" : " saved samples") + ")");
}

}  // namespace

void StartResults(ResultsWriter& w) {
  std::remove(w.solutionsPath.c_str());
  std::remove((w.solutionsPath + kPartialSuffix).c_str());
  w.file.open(w.path, std::ios::trunc | std::ios::binary);
  if (!w.file) {
    throw UserError("cannot create \"" + std::filesystem::path(w.path).filename().string() +
                   "\": " + std::strerror(errno));
  }
  // The header counts in completeBytes but not in rows.
  w.completeBytes = 0;
  w.rows = 0;
  w.written = RunningSha256();
  WriteWhole(w, w.header);
}

void FinishResults(ResultsWriter& w) {
  if (!w.file.is_open()) return;
  w.file.close();
  if (w.file.fail())
    throw UserError("cannot write \"" + std::filesystem::path(w.path).filename().string() + "\": " +
                   std::strerror(errno));
}

void AppendResultsRow(ResultsWriter& w, const std::string& row) {
  WriteWhole(w, row);
  // The row count rises only when the write returns, so a failed write leaves it at the number of
  // rows the file keeps.
  ++w.rows;
}

std::string ResumeProblem(const std::string& path, std::uintmax_t bytes, const std::string& sha256) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size < bytes)
    return "cannot resume: \"" + name + "\" " + (error ? "is missing" : "has " + std::to_string(size) + " bytes") +
           ", the checkpoint needs its first " + std::to_string(bytes) + " bytes as they were written";
  if (DigestOfFirstBytes(path, bytes) != sha256)
    return "cannot resume: the first " + std::to_string(bytes) + " bytes of \"" + name +
           "\" are not those the checkpoint saw written (a row before the checkpoint was changed or replaced); "
           "start afresh with --start-afresh";
  return "";
}

void ResumeResults(ResultsWriter& w, std::uintmax_t bytes, std::int64_t rows) {
  const std::string name = std::filesystem::path(w.path).filename().string();
  std::error_code error;
  std::filesystem::resize_file(w.path, bytes, error);
  if (error) throw UserError("cannot resume: cannot cut \"" + name + "\" back to its checkpoint: " + error.message());
  // The digest goes on from the rows kept.
  w.written = RunningSha256();
  std::ifstream kept(w.path, std::ios::binary);
  std::string block(1 << 20, '\0');
  // The kept bytes are hashed in blocks of 1 MiB, so the digest continues over exactly the bytes
  // the file keeps.
  for (std::uintmax_t left = bytes; left > 0;) {
    const std::streamsize want = std::streamsize(std::min<std::uintmax_t>(left, block.size()));
    if (!kept.read(block.data(), want)) throw UserError("cannot resume: cannot read \"" + name + "\" back");
    w.written.Add(std::string_view(block.data(), std::size_t(want)));
    left -= std::uintmax_t(want);
  }
  std::remove(w.solutionsPath.c_str());
  std::remove((w.solutionsPath + kPartialSuffix).c_str());
  // Opened for appending, so new rows follow the kept bytes.
  w.file.open(w.path, std::ios::app | std::ios::binary);
  if (!w.file) throw UserError("cannot resume: cannot open \"" + name + "\": " + std::strerror(errno));
  w.completeBytes = bytes;
  w.rows = rows;
}
