/*
 * Collects each PendingFile's text in an in-memory buffer and writes it to the staged temporary
 * file once the buffer reaches 1 MiB, so large outputs go out in few writes. Every Append function
 * adds to the buffer and may flush it, and numbers are formatted with std::to_chars. FinishWriting
 * writes what remains and closes the file, and Commit then renames it into place.
 */
#include "text_output.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace simulate {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

void FlushBuffer(PendingFile& file) {
  WriteStaged(file.staged, file.buffer);
  file.buffer.clear();
}

void MaybeFlush(PendingFile& file) {
  if (file.buffer.size() >= kFlushSize) FlushBuffer(file);
}

}  // namespace

PendingFile::PendingFile(const std::filesystem::path& dir, const std::string& name) : staged(dir / name) {
  // Reserving a little beyond the threshold lets the short appends that cross it fit without the
  // buffer growing before it is flushed.
  buffer.reserve(kFlushSize + 4096);
}

void FinishWriting(PendingFile& file) {
  FlushBuffer(file);
  FinishStagedFile(file.staged);
}

void Commit(PendingFile& file) {
  // After FinishWriting the handle is null, and flushing again would make WriteStaged throw even
  // with an empty buffer, so Commit finishes only a file that is still open.
  if (file.staged.handle) FinishWriting(file);
  CommitStagedFile(file.staged);
}

void AppendText(PendingFile& file, std::string_view text) {
  file.buffer.append(text);
  MaybeFlush(file);
}

void AppendChar(PendingFile& file, char c) {
  file.buffer.push_back(c);
  MaybeFlush(file);
}

void AppendWhole(PendingFile& file, std::int64_t value) {
  char text[24];
  // Any int64 needs at most 20 characters including its sign, so 24 is always enough room.
  auto result = std::to_chars(text, text + sizeof text, value);
  file.buffer.append(text, result.ptr);
  MaybeFlush(file);
}

void AppendFixed(PendingFile& file, double value, int decimals) {
  // Rounding first, to the same number of decimals, catches values like -0.00004 at 4 decimals,
  // which would otherwise print as "-0.0000".
  if (RoundToDecimals(value, decimals) == 0.0) value = 0.0;  // no "-0.0000"
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) throw std::runtime_error("number too large to write");
  file.buffer.append(text, result.ptr);
  MaybeFlush(file);
}

void AppendExact(PendingFile& file, double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  file.buffer.append(text, result.ptr);
  MaybeFlush(file);
}

double RoundToDecimals(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // For example, 1.23456 at 3 decimals scales to 1234.56, rounds to 1235 and comes back as 1.235.
  return std::round(value * scale) / scale;
}

}  // namespace simulate
