// repgibbs-prep warns when repgibbs will need more memory for the prepared
// model than the machine has, and names what needs most of it. The estimate
// is of the run its next: line starts: with reference coding when it
// advises it, where the last level's long rows do not exist.
#include <gtest/gtest.h>

#include <string>

#include "model/memory_estimate.h"
#include "prep_test_support.h"

namespace prep {
namespace {

// `herds` herd codes H0001.. over `animals` animals with `records` each; the
// last herd in sorted order takes every `lastEvery`-th animal's records.
void WriteTables(const TempDir& dir, int animals, int records, int herds, int lastEvery) {
  std::string data = "animal,herd,age,y\n", pedigree = "animal,sire,dam\n";
  char herd[16];
  for (int a = 1; a <= animals; ++a) {
    pedigree += "A" + std::to_string(a) + ",0,0\n";
    for (int k = 0; k < records; ++k) {
      const int h = a % lastEvery == 0 ? herds : (a * records + k) % (herds - 1) + 1;
      std::snprintf(herd, sizeof herd, "H%04d", h);
      data += "A" + std::to_string(a) + "," + herd + "," + std::to_string(20 + (a + k) % 9) + "," +
              std::to_string(10 + (a * 7 + k) % 5) + "\n";
    }
  }
  WriteFile(dir.file("records.csv"), data);
  WriteFile(dir.file("pedigree.csv"), pedigree);
  WriteFile(dir.file("model.txt"),
            "data = records.csv\npedigree = pedigree.csv\nout = out\nanimal = animal\n"
            "fixed = herd\ncovariates = age\ntrait = y\n");
}

struct Case {
  const char* name;
  int animals, records, herds, lastEvery;
  const char* machineMemoryMb;
  const char* run;       // how the warning starts ("repgibbs ..."); "" for no warning
  const char* expected;  // another part of the warning
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MemoryWarning : public ::testing::TestWithParam<Case> {};

TEST_P(MemoryWarning, PrepNamesWhatNeedsTheMemory) {
  const Case& c = GetParam();
  TempDir dir;
  WriteTables(dir, c.animals, c.records, c.herds, c.lastEvery);
  const int status = RunPrep(dir.file("model.txt") + " --machine_memory_mb " + c.machineMemoryMb, dir);
  const std::string out = ReadFile(dir.file("stdout.txt"));
  EXPECT_EQ(status, 0) << out << ReadFile(dir.file("stderr.txt"));
  const std::string report = ReadFile(dir.file("out/prep_report.txt"));
  if (std::string(c.run).empty()) {
    EXPECT_FALSE(Contains(report, "will need about")) << report;
  } else {
    EXPECT_TRUE(Contains(report, std::string(c.run) + " will need about")) << report;
    EXPECT_TRUE(Contains(report, "more than the 1.0 MB of the machine")) << report;
    EXPECT_TRUE(Contains(report, c.expected)) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, MemoryWarning,
    ::testing::Values(
        // 161 herd codes, 81 of them with records; the last one holds the
        // records of 150 of 300 animals, whose rows in the equations then
        // run across all 80 herd columns. The sweep stays short enough for
        // effect coding.
        Case{"ManyLevelsWithAFullLastLevel", 300, 2, 161, 2, "1", "repgibbs",
             "goes to fixed effect herd: 81 levels, and its last level has 300 records of 150 animals"},
        Case{"TheSameOnALargerMachine", 300, 2, 161, 2, "100000", "", ""},
        // 901 herds: reference coding is advised, and its run needs about
        // 8.5 MB where effect coding would need 17 MB.
        Case{"ReferenceCodingAdvised", 1000, 2, 1000, 5, "1", "repgibbs --fixed-coding reference",
             "goes to the 1000 pedigree animals and 2000 records"},
        Case{"ReferenceCodingFitsWhereEffectCodingWouldNot", 1000, 2, 1000, 5, "12", "", ""},
        // Few herds: the animals and records take the memory.
        Case{"ManyAnimalsFewLevels", 4000, 3, 4, 1000000, "1", "repgibbs",
             "goes to the 4000 pedigree animals and 12000 records"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace prep
