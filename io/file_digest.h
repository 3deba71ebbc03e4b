#pragma once
// Size and SHA-256 of a file's bytes: what ties a run's results to the
// exact inputs that made them.
#include <cstdint>
#include <memory>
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

// SHA-256 of bytes given piece by piece (a file as it is written); the
// digest of everything given so far can be read at any time.
class RunningSha256 {
 public:
  RunningSha256();
  RunningSha256(const RunningSha256& other);
  RunningSha256& operator=(const RunningSha256& other);
  RunningSha256(RunningSha256&&) noexcept;
  RunningSha256& operator=(RunningSha256&&) noexcept;
  ~RunningSha256();

  void Add(std::string_view bytes);
  std::string Hex() const;  // 64 lowercase hexadecimal digits

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// SHA-256 of the first `bytes` bytes of the file; empty when it cannot be
// read or is shorter.
std::string DigestOfFirstBytes(const std::string& path, std::uint64_t bytes);
