// Opt-in options of the sampler, run through the built program: each gives
// another reproducible chain, the two engines still agree bit for bit, and
// the default run is untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const std::string kGolden = "golden/given_seed_105_37_10/";

fs::path GoldenCopy() {
  const fs::path dir = MakeTempDir("opt_in");
  fs::copy_file(FixturePath(kGolden + "data.txt"), dir / "data.txt");
  fs::copy_file(FixturePath(kGolden + "pedi.txt"), dir / "pedi.txt");
  return dir;
}

std::string Answers() { return ReadFile(FixturePath(kGolden + "answers.txt")) + "\n"; }

// Results.txt and Solutions.txt of a run with these arguments.
std::string RunFiles(const fs::path& dir, const std::string& args) {
  const ProgramRun run = RunBinary(dir, Answers(), args);
  EXPECT_EQ(run.exitStatus, 0) << args << ": " << run.err;
  return ReadFile(dir / "Results.txt") + ReadFile(dir / "Solutions.txt");
}

TEST(OptInOptions, EachGivesAnotherReproducibleChainThatBothEnginesAgreeOn) {
  const fs::path dir = GoldenCopy();
  const std::string expected = ReadFile(FixturePath(kGolden + "expected/Results.txt"));
  const std::string options[] = {"--deviates exact", "--deviates exact --generator xoshiro256",
                                 "--prior VA=4,2 --prior VE=2,1.5 --prior VPe=3,1"};
  for (const std::string& option : options) {
    const std::string sparse = RunFiles(dir, option);
    EXPECT_NE(ReadFile(dir / "Results.txt"), expected) << option;
    EXPECT_EQ(RunFiles(dir, option + " --engine dense"), sparse) << option;
    EXPECT_EQ(RunFiles(dir, option), sparse) << option;
  }
  RunFiles(dir, "--deviates approximate");
  EXPECT_EQ(ReadFile(dir / "Results.txt"), expected);
  fs::remove_all(dir);
}

// A prior worth a million observations holds its variance at its scale,
// and only that variance.
TEST(OptInOptions, APriorActsOnItsOwnVariance) {
  const fs::path dir = GoldenCopy();
  const auto columns = [&](const std::string& args) {
    RunFiles(dir, args);
    std::istringstream rows(ReadFile(dir / "Results.txt"));
    std::string header;
    std::getline(rows, header);
    double sample, ve, rsd, va, vpe, minVa = 1e300, maxVa = 0.0, sumVe = 0.0;
    int n = 0;
    while (rows >> sample >> ve >> rsd >> va >> vpe) {
      rows.ignore(1 << 20, '\n');
      minVa = std::min(minVa, va);
      maxVa = std::max(maxVa, va);
      sumVe += ve;
      ++n;
    }
    EXPECT_GT(n, 0) << args;
    return std::vector<double>{minVa, maxVa, sumVe / n};
  };
  const std::vector<double> held = columns("--prior VA=1e6,7.5");
  EXPECT_GT(held[0], 7.5 * 0.99);
  EXPECT_LT(held[1], 7.5 * 1.01);
  const std::vector<double> heldVe = columns("--prior VE=1e6,0.25");
  EXPECT_NEAR(heldVe[2], 0.25, 0.0025);
  EXPECT_LT(heldVe[0], 7.0);
  fs::remove_all(dir);
}

TEST(OptInOptions, WrongValuesStopBeforeAnyFileIsWritten) {
  const fs::path dir = GoldenCopy();
  const char* cases[] = {"--deviates", "--deviates precise", "--prior VA=0,1", "--prior VA=2,1 --prior VA=3,1",
                         "--prior"};
  for (const char* args : cases) {
    const ProgramRun run = RunBinary(dir, Answers(), args);
    EXPECT_EQ(run.exitStatus, 2) << args;
    EXPECT_NE(run.err, "") << args;
    EXPECT_FALSE(fs::exists(dir / "Results.txt")) << args;
  }
  fs::remove_all(dir);
}

}  // namespace
