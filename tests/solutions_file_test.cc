// "Solutions.txt": posterior means and SDs of every equation position over
// the saved samples, and the reliability of every breeding value.
#include "report/solutions_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "model/equation_layout.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

EquationLayout SmallLayout() {
  const RunSettings s = MakeSettings(0, 3, 2, {3.0}, 1);
  return MakeEquationLayout(s, DeriveCounts(s));  // positions: mean, 2 levels, covariate, 3 + 2 animals
}

// Position i receives x·i in each of the three samples, so its mean is 5.25·i/3 = 1.75·i. m2 is
// the sum of squared deviations, not yet divided; the tolerances grow with i and i².
TEST(SolutionsFile, MomentsMatchTheTwoPassFormulas) {
  const EquationLayout l = SmallLayout();
  SolutionMoments m = MakeSolutionMoments(l.neq);
  const double samples[3] = {1.5, -0.25, 4.0};
  for (double x : samples) {
    std::vector<double> b(std::size_t(l.neq) + 1, 0.0);
    // Samples are 1-based; element 0 stays unused.
    for (int i = 1; i <= l.neq; ++i) b[std::size_t(i)] = x * i;
    AddSample(m, b);
  }
  for (int i = 1; i <= l.neq; ++i) {
    const double mean = (1.5 - 0.25 + 4.0) * i / 3.0;
    double ss = 0.0;
    for (double x : samples) ss += (x * i - mean) * (x * i - mean);
    EXPECT_NEAR(m.mean[std::size_t(i)], mean, 1e-12 * i);
    EXPECT_NEAR(m.m2[std::size_t(i)], ss, 1e-12 * i * i);
  }
}

TEST(SolutionsFile, TableNamesEveryPositionAndGivesReliabilityForBreedingValuesOnly) {
  const EquationLayout l = SmallLayout();
  SolutionMoments m = MakeSolutionMoments(l.neq);
  std::vector<double> b(std::size_t(l.neq) + 1, 0.0);
  AddSample(m, b);
  b.assign(b.size(), 1.0);
  AddSample(m, b);  // every position: mean 0.5, variance 0.5
  // SD is √(m2/(n − 1)) = √(0.5/1) ≈ 0.7071. Reliability is 1 − posterior variance/VA = 1 − 0.5/2
  // = 0.75, and appears only on additive rows.
  EXPECT_EQ(SolutionsTable(l, m, 2.0),
            "position kind effect level animal mean sd reliability\n"
            "1 mean 0 0 0 0.5 0.7071067812 NA\n"
            "2 level 1 1 0 0.5 0.7071067812 NA\n"
            "3 level 1 2 0 0.5 0.7071067812 NA\n"
            "4 covariate 1 0 0 0.5 0.7071067812 NA\n"
            "5 additive 0 0 1 0.5 0.7071067812 0.75\n"
            "6 additive 0 0 2 0.5 0.7071067812 0.75\n"
            "7 additive 0 0 3 0.5 0.7071067812 0.75\n"
            "8 permanent 0 0 1 0.5 0.7071067812 NA\n"
            "9 permanent 0 0 2 0.5 0.7071067812 NA\n");
  // Posterior variance 0.5 above the mean of VA 0.25: reliability 0, not -1.
  EXPECT_NE(SolutionsTable(l, m, 0.25).find("5 additive 0 0 1 0.5 0.7071067812 0\n"), std::string::npos);
  SolutionMoments one = MakeSolutionMoments(l.neq);
  AddSample(one, b);
  // With a single sample there is no n − 1 divisor, so both SD and reliability print NA.
  EXPECT_NE(SolutionsTable(l, one, 2.0).find("5 additive 0 0 1 1 NA NA\n"), std::string::npos);
}

FixtureCopy GoldenRunDir() { return FixtureCopy("solutions", "golden/given_seed_105_37_10"); }

TEST(SolutionsFile, RunWritesOneRowPerEquationWithTheMeansOfTheSavedCycles) {
  const FixtureCopy scratch = GoldenRunDir();
  const fs::path& dir = scratch.path;
  // A stale file is written first, so the checks prove the run overwrites it.
  WriteFile(dir / "Solutions.txt", "from an earlier run\n");
  const std::string answers = ReadFile(FixturePath("golden/given_seed_105_37_10/answers.txt")) + "\n";
  ASSERT_EQ(RunBinary(dir, answers).exitStatus, 0);
  std::istringstream solutions(ReadFile(dir / "Solutions.txt"));
  std::string line;
  std::getline(solutions, line);
  EXPECT_EQ(line, "position kind effect level animal mean sd reliability");
  int rows = 0;
  double overallMean = 0.0;
  while (std::getline(solutions, line)) {
    ++rows;
    // The first row is the overall mean, whose effect, level and animal columns are 0 0 0; the
    // number after them is its mean column.
    if (rows == 1) std::istringstream(line.substr(line.rfind(" 0 0 0 ") + 7)) >> overallMean;
  }
  EXPECT_EQ(rows, 74);  // neq of this model
  // The MEAN column of "Results.txt" shows the same samples to 4 decimals.
  std::istringstream results(ReadFile(dir / "Results.txt"));
  std::getline(results, line);
  double sum = 0.0;
  int n = 0;
  while (std::getline(results, line)) {
    // Columns 56 to 67 of each fixed-width Results.txt line hold the overall mean sample.
    sum += std::stod(line.substr(56, 12));
    ++n;
  }
  ASSERT_EQ(n, 7);
  // Rounding to 4 decimals errs by at most 5e-5, half the last shown digit.
  EXPECT_NEAR(overallMean, sum / n, 5e-5);
}

TEST(SolutionsFile, NotWrittenWhenNoSampleIsSavedAndAnOldOneIsRemoved) {
  const FixtureCopy scratch = GoldenRunDir();
  const fs::path& dir = scratch.path;
  WriteFile(dir / "Solutions.txt", "from an earlier run\n");
  // Chain of 20 sweeps, all of them burn-in.
  const std::string answers = "79\n40\n30\n1\n3\n1\n1\n123457\n1\n20\n20\n10\n\n";
  const ProgramRun run = RunBinary(dir, answers);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir / "Solutions.txt"));
  // The console still prints the ve line, with "no saved samples" in place of figures.
  EXPECT_NE(run.out.find(" ve=    no saved samples\n"), std::string::npos);
}

}  // namespace
