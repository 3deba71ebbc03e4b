#pragma once
// Huge pages for large blocks written for the first time.
#include <cstddef>

inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// Asks the system for huge pages for the whole huge pages that lie within
// [begin, begin + bytes): a fresh block is then faulted in 2 MB at a time
// instead of 4 kB, and the faults were most of the time of writing such a
// block for the first time (112 MB: 0.04-0.4 s instead of 0.6-0.9 s on the
// test machine). A hint: without huge pages the block works as well.
void AdviseHugePages(void* begin, std::size_t bytes);
