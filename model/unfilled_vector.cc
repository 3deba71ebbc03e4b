#include "model/unfilled_vector.h"

#include <cstdlib>
#include <new>

#include "io/huge_pages.h"

namespace {
constexpr std::size_t kHugePage = kHugePageBytes;
constexpr std::size_t kLargeBlock = 2 * kHugePage;
}  // namespace

void* TakeBlock(std::size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes);
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (block == nullptr) throw std::bad_alloc();
  // For the whole huge pages the block fills: a last page it fills only in
  // part stays small.
  AdviseHugePages(block, bytes);
  return block;
}

void ReleaseBlock(void* block, std::size_t bytes) noexcept {
  if (bytes < kLargeBlock) {
    ::operator delete(block);
  } else {
    std::free(block);
  }
}

