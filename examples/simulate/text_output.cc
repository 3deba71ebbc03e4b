#include "text_output.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

std::runtime_error write_error(const std::filesystem::path& path, int error_number) {
  return std::runtime_error("cannot write " + path.string() + ": " +
                            std::strerror(error_number));
}

void flush_buffer(PendingFile& file) {
  if (file.buffer.empty()) return;
  if (std::fwrite(file.buffer.data(), 1, file.buffer.size(), file.handle) != file.buffer.size())
    throw write_error(file.partial_path, errno);
  file.buffer.clear();
}

void maybe_flush(PendingFile& file) {
  if (file.buffer.size() >= kFlushSize) flush_buffer(file);
}

}  // namespace

PendingFile::PendingFile(const std::filesystem::path& dir, const std::string& name)
    : final_path(dir / name), partial_path(dir / ("." + name + ".partial")) {
  handle = std::fopen(partial_path.c_str(), "wb");
  if (!handle) throw write_error(partial_path, errno);
  buffer.reserve(kFlushSize + 4096);
}

PendingFile::~PendingFile() {
  if (handle) std::fclose(handle);
  std::error_code ignored;
  std::filesystem::remove(partial_path, ignored);  // no-op once committed
}

void finish_writing(PendingFile& file) {
  flush_buffer(file);
  std::FILE* handle = file.handle;
  file.handle = nullptr;
  if (std::ferror(handle)) {
    std::fclose(handle);
    throw write_error(file.partial_path, EIO);
  }
  if (std::fclose(handle) != 0) throw write_error(file.partial_path, errno);
}

void commit(PendingFile& file) {
  if (file.handle) finish_writing(file);
  std::error_code ec;
  std::filesystem::rename(file.partial_path, file.final_path, ec);
  if (ec)
    throw std::runtime_error("cannot move " + file.partial_path.string() + " to " +
                             file.final_path.string() + ": " + ec.message());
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
