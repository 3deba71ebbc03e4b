// The loop search shared by repgibbs and repgibbs-prep.
#include "model/pedigree_loops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Loops = std::vector<std::vector<std::uint32_t>>;

// Checks FindAncestorLoops on small sire and dam tables indexed by animal number. Each expected
// loop is the path of animals that returns to its first animal. The last call shows that a limit
// of 1 keeps only the first loop found.
TEST(AncestorLoops, EachLoopIsReportedFromTheRepeatedParentDownToItsOffspring) {
  // Animals 1 .. 6 (index 0 unused, 0 = unknown parent).
  struct Case {
    const char* what;
    std::vector<std::uint32_t> sire, dam;
    Loops expected;
  };
  const std::vector<Case> cases = {
      {"no loop", {0, 0, 0, 1, 1, 3, 4}, {0, 0, 0, 2, 2, 4, 3}, {}},
      {"own sire", {0, 1, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0}, {{1, 1}}},
      {"two generations", {0, 4, 0, 0, 1, 0, 0}, {0, 5, 0, 0, 5, 0, 0}, {{1, 4, 1}}},
      {"through the dam", {0, 2, 0, 0, 0, 0, 0}, {0, 3, 0, 6, 0, 0, 1}, {{1, 3, 6, 1}}},
      {"two loops", {0, 1, 3, 2, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {{1, 1}, {2, 3, 2}}},
  };
  for (const Case& c : cases) {
    // In "through the dam", dam[1] = 3, dam[3] = 6 and dam[6] = 1 close the loop {1, 3, 6, 1}.
    EXPECT_EQ(FindAncestorLoops(c.sire, c.dam, 0, {1, 2, 3, 4, 5, 6}, 10), c.expected) << c.what;
  }
  // The search stops at the limit.
  EXPECT_EQ(FindAncestorLoops(cases[4].sire, cases[4].dam, 0, {1, 2, 3, 4, 5, 6}, 1), (Loops{{1, 1}}));
}

}  // namespace
