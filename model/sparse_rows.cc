#include "model/sparse_rows.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kLargeBlock = 8 * kHugePage;
}  // namespace

void* TakeBlock(std::size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes);
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (block == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the block works as well
#endif
  return block;
}

void ReleaseBlock(void* block, std::size_t bytes) noexcept {
  if (bytes < kLargeBlock) {
    ::operator delete(block);
  } else {
    std::free(block);
  }
}

SparseRows MakeSparseRows(std::int64_t rows) {
  SparseRows m;
  m.rows = rows > 0 ? rows : 0;
  m.start.assign(std::size_t(m.rows) + 2, 0);
  return m;
}

double SparseAt(const SparseRows& m, std::int64_t i, std::int32_t j) {
  const auto first = m.column.begin() + m.start[i];
  const auto last = m.column.begin() + m.start[i + 1];
  const auto it = std::lower_bound(first, last, j);
  return (it != last && *it == j) ? m.value[std::size_t(it - m.column.begin())] : 0.0;
}
