// repgibbs-prep advises the chain it prepares: reference coding when a sweep
// with effect coding would take more than three times as long, and the
// long-period generator when the chain would draw more numbers than the
// classic generator's period; each in its report and on its next: line.
#include "chain_advice.h"

#include <gtest/gtest.h>

#include <string>

#include "model/sweep_estimate.h"
#include "prep_test_support.h"

namespace prep {
namespace {

// `herds` herd codes over `animals` founders with 2 records each; every
// 50th animal's records are in the last herd, the others spread over the
// rest.
void WriteTables(const TempDir& dir, int animals, int herds, const std::string& chain) {
  std::string data = "animal,herd,y\n", pedigree = "animal,sire,dam\n";
  char herd[16];
  for (int a = 1; a <= animals; ++a) {
    pedigree += "A" + std::to_string(a) + ",0,0\n";
    for (int k = 0; k < 2; ++k) {
      const int h = a % 50 == 0 ? herds : (a * 2 + k) % (herds - 1) + 1;
      std::snprintf(herd, sizeof herd, "H%05d", h);
      data += "A" + std::to_string(a) + "," + herd + "," + std::to_string(10 + (a * 7 + k) % 5) + "\n";
    }
  }
  WriteFile(dir.file("records.csv"), data);
  WriteFile(dir.file("pedigree.csv"), pedigree);
  WriteFile(dir.file("model.txt"), "data = records.csv\npedigree = pedigree.csv\nout = out\nanimal = animal\n"
                                   "fixed = herd\ntrait = y\n" + chain);
}

struct Case {
  const char* name;
  int animals, herds;
  const char* chain;       // model.txt lines of the chain; "" for the default
  const char* next;        // the options after --recommended on the next: line
  const char* reportLine;  // a line of the report; "" when it must have no advice
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ChainAdviceOfPrep : public ::testing::TestWithParam<Case> {};

TEST_P(ChainAdviceOfPrep, ReportAndNextLine) {
  const Case& c = GetParam();
  TempDir dir;
  WriteTables(dir, c.animals, c.herds, c.chain);
  const int status = RunPrep(dir.file("model.txt"), dir);
  const std::string out = ReadFile(dir.file("stdout.txt"));
  ASSERT_EQ(status, 0) << out << ReadFile(dir.file("stderr.txt"));
  const std::string report = ReadFile(dir.file("out/prep_report.txt"));
  EXPECT_TRUE(Contains(report, std::string("repgibbs --recommended") + c.next + " < answers.txt\n")) << report;
  if (std::string(c.reportLine).empty()) {
    EXPECT_FALSE(Contains(report, "(estimated)")) << report;
  } else {
    EXPECT_TRUE(Contains(report, c.reportLine)) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ChainAdviceOfPrep,
    ::testing::Values(
        Case{"FewHerds", 3000, 20, "", "", ""},
        // 2 000 herds: the effect's own block alone is 4 million elements.
        Case{"ManyHerds", 3000, 2000, "", " --fixed-coding reference", "chain time, --fixed-coding reference (estimated)"},
        // 10^6 sweeps of some 6 000 equations: 6.1e9 numbers.
        Case{"LongChain", 3000, 20, "chain = 1000000\nburnin = 1000\nlag = 10\n", " --generator xoshiro256",
             "more than the 2147483646 of the classic generator before it repeats"},
        Case{"Both", 3000, 2000, "chain = 1000000\nburnin = 1000\nlag = 10\n",
             " --fixed-coding reference --generator xoshiro256", "chain time, effect coding (estimated)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The estimate itself: the effect's block and the long rows of its last
// level are what reference coding removes.
TEST(ChainAdvice, ReferenceCodingLeavesOutTheLastLevelsElements) {
  ModelShape shape;
  shape.ndata = 1000;
  shape.nped = 600;
  shape.nanimdata = 500;
  shape.effects.push_back(EffectShape{"herd", 101, 20, 10});
  const SweepEstimate e = EstimateSweep(shape);
  EXPECT_EQ(e.equations, 1.0 + 100.0 + 600.0 + 500.0);
  EXPECT_EQ(e.effectElements - e.referenceElements, 4.0 * 10.0 * 100.0 + 100.0 * 99.0);
  EXPECT_GT(e.effectSeconds, e.referenceSeconds);
  EXPECT_TRUE(AdviseChain(shape, 60000).options.empty());
}

}  // namespace
}  // namespace prep
