#pragma once
// Vectors for the model's large arrays: storage in huge pages where the
// system offers them, and elements that resize() leaves unwritten.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Large blocks of memory for the model's arrays (records, rows of the
// equations): taken in whole huge pages where the system offers them (a
// page fault per 2 MB instead of per 4 kB, which is most of the time of
// writing such a block for the first time), released with ReleaseBlock.
// Small blocks come from the heap as usual.
void* TakeBlock(std::size_t bytes);
void ReleaseBlock(void* block, std::size_t bytes) noexcept;

// An allocator whose resize() leaves new elements unwritten: arrays that
// are sized once they are counted and written right after need no zeros
// first, which would only cost time (and touch every page twice).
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

