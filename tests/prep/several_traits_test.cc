// repgibbs-prep with several trait columns: data.txt ends each record with
// one observation per trait, a missing cell written as the missing number;
// a record without any observed trait is dropped, and an observation equal
// to the missing number is an error.
#include <gtest/gtest.h>

#include "prep_test_support.h"

namespace prep {
namespace {

TEST(SeveralTraits, MissingCellsBecomeTheMissingNumberAndTheHintNamesTheOptions) {
  TempDir dir;
  WriteFile(dir.file("model.txt"),
            "data = records.csv\npedigree = pedigree.csv\nout = out\nanimal = animal\nfixed = herd\n"
            "trait = milk fat protein\n");
  WriteFile(dir.file("pedigree.csv"), "animal,sire,dam\nA,S,D\nB,S,D\nC,S,D\n");
  WriteFile(dir.file("records.csv"),
            "animal,herd,milk,fat,protein\n"
            "A,H1,20.5,0.8,0.7\n"
            "B,H2,,0.9,NA\n"
            "C,H1,NA,.,\n"  // nothing observed: dropped
            "C,H2,22,1.1,0.75\n"
            "A,H2,21,,0.72\n");
  ASSERT_EQ(RunPrep(dir.file("model.txt"), dir), 0) << ReadFile(dir.file("stderr.txt"));
  EXPECT_EQ(ReadFile(dir.file("out/data.txt")),
            "1 1 20.5 0.8 0.7\n2 2 -9999 0.9 -9999\n3 2 22 1.1 0.75\n1 2 21 -9999 0.72\n");
  const std::string report = ReadFile(dir.file("out/prep_report.txt"));
  EXPECT_EQ(ReportCount(report, "records kept (ndata)"), 4);
  EXPECT_EQ(ReportCount(report, "  trait missing"), 1);
  EXPECT_EQ(ReportCount(report, "missing observations (kept records)"), 3);
  EXPECT_TRUE(Contains(ReadFile(dir.file("stdout.txt")), "repgibbs --recommended --traits 3 --missing -9999 < answers.txt\n"))
      << ReadFile(dir.file("stdout.txt"));

  // Another missing number; one observation equal to it is refused.
  ASSERT_EQ(RunPrep(dir.file("model.txt") + " --missing_observation -1 --out " + dir.file("out2"), dir), 0);
  EXPECT_TRUE(Contains(ReadFile(dir.file("out2/data.txt")), "2 2 -1 0.9 -1\n"));
  WriteFile(dir.file("records.csv"), "animal,herd,milk,fat,protein\nA,H1,-1,0.8,0.7\nB,H2,3,4,5\nC,H1,3,4,5\n");
  EXPECT_EQ(RunPrep(dir.file("model.txt") + " --missing_observation -1 --out " + dir.file("out3"), dir), 1);
  EXPECT_TRUE(Contains(ReadFile(dir.file("stdout.txt")) + ReadFile(dir.file("stderr.txt")),
                       "trait milk is -1, the number data.txt uses for a missing observation"))
      << ReadFile(dir.file("stdout.txt")) << ReadFile(dir.file("stderr.txt"));
}

}  // namespace
}  // namespace prep
