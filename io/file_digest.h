#pragma once
// Size and SHA-256 of a file's bytes: what ties a run's results to the
// exact inputs that made them.
#include <cstdint>
#include <string>
#include <string_view>

struct FileDigest {
  bool readable = false;   // false when the file could not be opened or read
  std::uint64_t bytes = 0;
  std::string sha256;      // 64 lowercase hexadecimal digits; empty when not readable
};

// SHA-256 of `bytes` as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

// Reads the whole file in blocks; never throws for a missing or unreadable
// file (the caller's own reader reports that with its usual message).
FileDigest DigestFile(const std::string& path);
