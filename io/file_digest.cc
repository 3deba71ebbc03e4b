/*
 * Computes SHA-256 through OpenSSL's EVP interface for strings, whole files read in 1 MiB blocks,
 * a file's leading bytes, and a running digest fed piece by piece. Each path starts a context with
 * StartSha256, feeds it with EVP_DigestUpdate and renders it as lowercase hex with FinishHex.
 * Contexts are freed through DigestContextDeleter when their unique_ptr goes.
 */
#include "io/file_digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

DigestContext StartSha256() {
  DigestContext context(EVP_MD_CTX_new());
  // A failed allocation and an unavailable digest both throw, so no caller ever holds an
  // uninitialised context.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available from the crypto library");
  return context;
}

std::string FinishHex(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest, &length) != 1) throw std::runtime_error("SHA-256 failed");
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // Each byte gives two digits, high nibble first: 0xA5 becomes "a5", so a 32-byte digest makes
    // 64 characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  DigestContext context = StartSha256();
  EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
  return FinishHex(context.get());
}

FileDigest DigestFile(const std::string& path) {
  FileDigest result;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  // A file that cannot be opened returns the default FileDigest with readable false, without
  // throwing.
  if (!file) return result;
  DigestContext context = StartSha256();
  std::vector<char> block(1 << 20);
  std::size_t got = 0;
  while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
    EVP_DigestUpdate(context.get(), block.data(), got);
    result.bytes += got;
  }
  // A read error after some blocks discards the partial count as well, returning readable false
  // and zero bytes.
  if (std::ferror(file.get())) return FileDigest{};
  result.sha256 = FinishHex(context.get());
  result.readable = true;
  return result;
}

struct RunningSha256::Context {
  DigestContext digest;
};

RunningSha256::RunningSha256() : context_(new Context{StartSha256()}) {}

// The copy starts its own context and clones the other's state into it, so both can go on adding
// bytes independently.
RunningSha256::RunningSha256(const RunningSha256& other) : context_(new Context{StartSha256()}) {
  EVP_MD_CTX_copy_ex(context_->digest.get(), other.context_->digest.get());
}

RunningSha256& RunningSha256::operator=(const RunningSha256& other) {
  if (this != &other) EVP_MD_CTX_copy_ex(context_->digest.get(), other.context_->digest.get());
  return *this;
}

RunningSha256::RunningSha256(RunningSha256&&) noexcept = default;
RunningSha256& RunningSha256::operator=(RunningSha256&&) noexcept = default;
RunningSha256::~RunningSha256() = default;

void RunningSha256::Add(std::string_view bytes) { EVP_DigestUpdate(context_->digest.get(), bytes.data(), bytes.size()); }

std::string RunningSha256::Hex() const {
  // Finishing a context ends it, so Hex finishes a copy and leaves the running state open for
  // further Add calls.
  DigestContext copy = StartSha256();
  EVP_MD_CTX_copy_ex(copy.get(), context_->digest.get());
  return FinishHex(copy.get());
}

std::string DigestOfFirstBytes(const std::string& path, std::uint64_t bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return "";
  DigestContext context = StartSha256();
  std::vector<char> block(1 << 20);
  while (bytes > 0) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(bytes, block.size()));
    const std::size_t got = std::fread(block.data(), 1, want, file.get());
    // A short read, from the file's end or an error, yields an empty string rather than a digest
    // of fewer bytes. When bytes is 0, nothing is read and the result is the digest of empty
    // input.
    if (got != want) return "";
    EVP_DigestUpdate(context.get(), block.data(), got);
    bytes -= got;
  }
  return FinishHex(context.get());
}
