/*
 * Rounds a block's start up and its end down to 2 MB boundaries, then advises huge pages for the
 * span between, where the system defines the hint.
 */
#include "io/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

void AdviseHugePages(void* begin, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const std::uintptr_t last = (start + bytes) / kHugePageBytes * kHugePageBytes;
  // A block of 2 MB starting 1 MB past a boundary gives first == last == 2 MB, so no call is made.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)begin, (void)bytes;
#endif
}
