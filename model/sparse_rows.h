#pragma once
// A matrix stored by rows: row i (1-based) holds the entries
// [start[i], start[i + 1]) of `column` and `value`, columns increasing.
// Offsets are 64-bit so that a model may have more than 2^31 entries.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Large blocks of memory for the rows: taken in whole huge pages where the
// system offers them (a page fault per 2 MB instead of per 4 kB, which is
// most of the time of writing such a block for the first time), released
// with ReleaseBlock. Small blocks come from the heap as usual.
void* TakeBlock(std::size_t bytes);
void ReleaseBlock(void* block, std::size_t bytes) noexcept;

// An allocator whose resize() leaves new elements unwritten: rows are sized
// once they are counted and written right after, so zeros written first
// would only cost time (and touch every page twice).
template <typename T>
struct UnfilledAllocator {
  using value_type = T;
  UnfilledAllocator() = default;
  template <typename U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(TakeBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { ReleaseBlock(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const UnfilledAllocator<U>&) const noexcept {
    return true;
  }
};
template <typename T>
using UnfilledVector = std::vector<T, UnfilledAllocator<T>>;

struct SparseRows {
  std::int64_t rows = 0;
  std::vector<std::int64_t> start;      // rows + 2 offsets; start[0] = start[1] = 0
  UnfilledVector<std::int32_t> column;  // 1-based
  UnfilledVector<double> value;
};

// An empty matrix of `rows` rows, ready for AppendEntry / FinishRow.
SparseRows MakeSparseRows(std::int64_t rows);

// Entries are appended row by row, in increasing column order within a row;
// FinishRow(i) closes row i (rows are closed in increasing order).
inline void AppendEntry(SparseRows& m, std::int32_t column, double value) {
  m.column.push_back(column);
  m.value.push_back(value);
}
inline void FinishRow(SparseRows& m, std::int64_t row) { m.start[row + 1] = std::int64_t(m.column.size()); }

inline std::int64_t EntryCount(const SparseRows& m) { return std::int64_t(m.column.size()); }

// The value at (i, j), or 0 when no entry is stored there.
double SparseAt(const SparseRows& m, std::int64_t i, std::int32_t j);
