#include "text_output.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

void flush_buffer(PendingFile& file) {
  WriteStaged(file.staged, file.buffer);
  file.buffer.clear();
}

void maybe_flush(PendingFile& file) {
  if (file.buffer.size() >= kFlushSize) flush_buffer(file);
}

}  // namespace

PendingFile::PendingFile(const std::filesystem::path& dir, const std::string& name) : staged(dir / name) {
  buffer.reserve(kFlushSize + 4096);
}

void finish_writing(PendingFile& file) {
  flush_buffer(file);
  FinishStagedFile(file.staged);
}

void commit(PendingFile& file) {
  if (file.staged.handle) finish_writing(file);
  CommitStagedFile(file.staged);
}

void append_text(PendingFile& file, std::string_view text) {
  file.buffer.append(text);
  maybe_flush(file);
}

void append_char(PendingFile& file, char c) {
  file.buffer.push_back(c);
  maybe_flush(file);
}

void append_whole(PendingFile& file, std::int64_t value) {
  char text[24];
  auto result = std::to_chars(text, text + sizeof text, value);
  file.buffer.append(text, result.ptr);
  maybe_flush(file);
}

void append_fixed(PendingFile& file, double value, int decimals) {
  if (round_to_decimals(value, decimals) == 0.0) value = 0.0;  // no "-0.0000"
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) throw std::runtime_error("number too large to write");
  file.buffer.append(text, result.ptr);
  maybe_flush(file);
}

void append_exact(PendingFile& file, double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  file.buffer.append(text, result.ptr);
  maybe_flush(file);
}

double round_to_decimals(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}
