#include "sort_draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "synthetic_chains.h"

namespace summary {
namespace {

// Bit for bit what std::sort gives, with a -0 among the zeros too (where
// only std::sort itself gives its own order of equal zeros), at sizes that
// are sorted by insertion only and by buckets.
TEST(SortDraws, GivesTheSameDoublesAsStdSort) {
  for (std::size_t n : {0, 1, 40, 1000, 100000})
    for (bool withNegativeZero : {false, true}) {
      std::vector<double> ours = DrawsOfEveryKind(n, 3);
      if (!withNegativeZero) std::replace(ours.begin(), ours.end(), -0.0, 0.0);  // -0 == 0: every zero becomes +0
      std::vector<double> theirs = ours;
      SortDraws(ours);
      std::sort(theirs.begin(), theirs.end());
      ASSERT_EQ(ours.size(), theirs.size());
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(ours[i]), std::bit_cast<std::uint64_t>(theirs[i]))
            << n << " draws, " << (withNegativeZero ? "with" : "without") << " -0, position " << i;
    }
}

}  // namespace
}  // namespace summary
