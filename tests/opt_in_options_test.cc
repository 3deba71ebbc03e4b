// Opt-in options of the sampler, run through the built program: each gives
// another reproducible chain, the two engines still agree bit for bit, and
// the default run is untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  const std::string options[] = {"--deviates exact", "--deviates exact --generator xoshiro256"};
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

TEST(OptInOptions, WrongValuesStopBeforeAnyFileIsWritten) {
  const fs::path dir = GoldenCopy();
  const char* cases[] = {"--deviates", "--deviates precise"};
  for (const char* args : cases) {
    const ProgramRun run = RunBinary(dir, Answers(), args);
    EXPECT_EQ(run.exitStatus, 2) << args;
    EXPECT_NE(run.err, "") << args;
    EXPECT_FALSE(fs::exists(dir / "Results.txt")) << args;
  }
  fs::remove_all(dir);
}

}  // namespace
