/*
 * Tests the warning for a parent that appears in the pedigree but never as an animal. First it
 * checks which identifiers LooksLikeUnknownParentCode treats as code-like. Then PrepareInputs runs
 * on a generated pedigree, and the report must name each such parent with its first pedigree line
 * and offspring count. A second run, with the codes declared as unknown parents and the offspring
 * threshold set to 25, must warn of none.
 */
#include "unlisted_parents.h"

#include <gtest/gtest.h>

#include "prep_test_support.h"
#include "preparation.h"

namespace prep {
namespace {

TEST(UnlistedParents, CodeLikeIdentifiers) {
  for (const char* id : {"-", "?", "0000", "DE0000000000", "UNBEKANNT", "unknown", "NN"})
    EXPECT_TRUE(LooksLikeUnknownParentCode(id)) << id;
  for (const char* id : {"DE0000000001", "COW-017", "B7", "FR-BULL-5510", "10"})
    EXPECT_FALSE(LooksLikeUnknownParentCode(id)) << id;
}

// Pedigree with a country code of zeros, a dash and a word standing for
// unknown parents, a sire with 25 daughters and one with 3.
std::string HerdBook(int many) {
  std::string pedigree = "animal,sire,dam\n";
  // Each of the `many` daughters has sire S1 and the zero-code dam, so with many = 25 that dam has
  // 25 offspring here. C3 below brings it to 26.
  for (int k = 1; k <= many; ++k) pedigree += "D" + std::to_string(k) + ",S1,DE0000000000\n";
  pedigree += "C1,S2,-\nC2,S2,UNBEKANNT\nC3,S2,DE0000000000\n";
  return pedigree;
}

TEST(UnlistedParents, WarnedByNameWithOffspringCountUntilDeclaredUnknown) {
  TempDir dir;
  PrepSettings settings = BasicSettings(dir);
  WriteFile(settings.pedigreePath, HerdBook(25));
  WriteFile(settings.dataPath, "animal,herd,age,y\nC1,H1,1,1\nC2,H2,2,2\nC3,H1,3,3\nD1,H2,4,4\n");
  PreparationResult result = PrepareInputs(settings);
  ASSERT_TRUE(result.written) << result.report;
  const std::string ped = dir.file("pedigree.csv");
  EXPECT_TRUE(Contains(result.report, "warning: " + ped +
                                          ":2: parent S1 is never listed as an animal and has 25 "
                                          "offspring: if it stands for an unknown parent, add it to unknown_parent"))
      << result.report;
  EXPECT_TRUE(Contains(result.report,
                       "parent DE0000000000 is never listed as an animal and has 26 offspring (its "
                       "identifier looks like a code)"))
      << result.report;
  EXPECT_TRUE(Contains(result.report, ":27: parent - is never listed as an animal and has 1 offspring"));
  EXPECT_TRUE(Contains(result.report, "parent UNBEKANNT is never"));
  // S2, a plain name with 3 offspring, draws no warning under these settings.
  EXPECT_FALSE(Contains(result.report, "parent S2 ")) << result.report;

  // Now the three codes are declared, and a threshold of 25 is set, which S1 with 25 offspring
  // does not exceed; the report must then hold no such warning at all.
  settings.unknownParent.codes = {"0", "DE0000000000", "-", "UNBEKANNT"};
  settings.unlistedParentOffspring = 25;
  PreparationResult declared = PrepareInputs(settings);
  ASSERT_TRUE(declared.written) << declared.report;
  EXPECT_FALSE(Contains(declared.report, "never listed as an animal")) << declared.report;
  // The codes are unknown parents now: C1..C3 get phantom dams, no shared one.
  EXPECT_FALSE(Contains(ReadFile(dir.file("out/animal_map.csv")), "DE0000000000,"));
}

}  // namespace
}  // namespace prep
