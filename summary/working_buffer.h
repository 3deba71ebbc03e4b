#pragma once
// Working memory that a thread keeps from parameter to parameter: the
// sorted draws, the ranks and the transformed chains of one parameter
// at a time, in one block instead of fresh arrays for each. A long
// chain's working arrays are tens of megabytes; allocated afresh, each
// would be faulted in again, and kept side by side they would weigh a
// third of the draws themselves.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace summary {

class WorkingBuffer {
 public:
  // Room for `count` objects of type T at the start of the buffer, which
  // grows when needed; what the buffer held before is gone.
  template <typename T>
  T* Take(std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));
    if (count * sizeof(T) > bytes_) {
      block_.reset();  // the old block goes first: never both at once
      bytes_ = 0;
      block_.reset(static_cast<std::byte*>(::operator new(count * sizeof(T))));
      bytes_ = count * sizeof(T);
    }
    return std::launder(reinterpret_cast<T*>(block_.get()));
  }

 private:
  struct Release {
    void operator()(std::byte* block) const { ::operator delete(block); }
  };
  std::unique_ptr<std::byte, Release> block_;
  std::size_t bytes_ = 0;
};

}  // namespace summary
