#pragma once
// Sorting a long chain's draws by the bits of their values, in place: a
// byte at a time from the highest, with no comparison of doubles. For a
// chain of 10^6 draws it takes a fraction of the time of std::sort, which
// was most of the time of a long chain's summary.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace summary {

// An unsigned key in the order of the values: negative values' bits
// inverted, the sign bit of the others set. Distinct for -0 and +0 (-0
// first); NaN keys lie beyond the infinities.
inline std::uint64_t OrderedKey(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Sorts [first, last) by keyOf(item), the byte at `shift` first: each
// byte's 256 buckets are counted, every item is swapped into its bucket,
// and each bucket is sorted by the next byte (a bucket that holds all goes
// straight to the next byte, as a chain's draws share their highest bytes).
// No extra memory; items of one key end up side by side in some order.
template <typename T, typename KeyOf>
void SortByKey(T* first, T* last, const KeyOf& keyOf, int shift = 56) {
  constexpr std::ptrdiff_t kByInsertion = 48;
  for (;;) {
    const std::ptrdiff_t n = last - first;
    if (n < 2) return;  // nothing to order (and an empty range may start at null)
    if (n <= kByInsertion) {
      for (T* i = first + 1; i < last; ++i) {
        T moving = std::move(*i);
        const std::uint64_t key = keyOf(moving);
        T* j = i;
        for (; j > first && keyOf(*(j - 1)) > key; --j) *j = std::move(*(j - 1));
        *j = std::move(moving);
      }
      return;
    }
    const auto byte = [&](const T& item) { return std::size_t(keyOf(item) >> shift) & 0xff; };
    std::array<std::size_t, 256> count{};
    for (const T* item = first; item < last; ++item) ++count[byte(*item)];
    if (*std::max_element(count.begin(), count.end()) == std::size_t(n)) {
      if (shift == 0) return;
      shift -= 8;
      continue;
    }
    std::array<std::size_t, 256> head{}, end{};
    for (std::size_t b = 0, at = 0; b < 256; ++b) {
      head[b] = at;
      at += count[b];
      end[b] = at;
    }
    for (std::size_t b = 0; b < 256; ++b) {
      while (head[b] < end[b]) {
        T moving = std::move(first[head[b]]);
        for (std::size_t d = byte(moving); d != b; d = byte(moving)) std::swap(moving, first[head[d]++]);
        first[head[b]++] = std::move(moving);
      }
    }
    if (shift == 0) return;
    for (std::size_t b = 0, at = 0; b < 256; at += count[b], ++b)
      if (count[b] > 1) SortByKey(first + at, first + at + count[b], keyOf, shift - 8);
    return;
  }
}

// The draws in ascending order, the same doubles as std::sort gives: by key
// where equal draws are equal bit for bit; with a -0 or a NaN among them
// (whose order among equals std::sort leaves open) by std::sort itself.
void SortDraws(std::span<double> draws);

}  // namespace summary
