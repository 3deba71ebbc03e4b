// The program's few options: they choose how the chain is computed, never
// what the default run writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/chain_plan.h"
#include "driver/run.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char* kGolden = "given_seed_105_37_10";

FixtureCopy GoldenDir() { return FixtureCopy("options", std::string("golden/") + kGolden); }

std::string Answers() { return ReadFile(FixturePath(std::string("golden/") + kGolden + "/answers.txt")) + "\n"; }

TEST(CommandLine, HelpVersionAndWrongArguments) {
  const TempDir scratch("options");
  const fs::path& dir = scratch.path;
  struct Case {
    const char* args;
    int status;
    const char* outputStart;
  };
  const Case cases[] = {
      {"--help", 0, "Usage: repgibbs"},
      {"--version", 0, "repgibbs "},
      {"--engine fast", 2, ""},
      {"--engine=fast", 2, ""},
      {"--engine", 2, ""},
      {"--generator mt", 2, ""},
      {"--stream 1", 2, ""},
      {"--generator xoshiro256 --stream -1", 2, ""},
      {"--generator xoshiro256 --stream 18446744073709551616", 2, ""},  // 2^64: would wrap
      {"--generator xoshiro256 --stream 7x", 2, ""},
      {"data.txt", 2, ""},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunBinary(dir, "", c.args);
    EXPECT_EQ(run.exitStatus, c.status) << c.args;
    EXPECT_EQ(run.out.rfind(c.outputStart, 0), 0u) << c.args;
    if (c.status != 0) {
      EXPECT_NE(run.err, "") << c.args;
    }
    EXPECT_FALSE(fs::exists(dir / "Results.txt")) << c.args;
  }
}

TEST(CommandLine, EnginesWriteTheSameFiles) {
  const FixtureCopy scratch = GoldenDir();
  const fs::path& dir = scratch.path;
  ASSERT_EQ(RunBinary(dir, Answers(), "--engine dense").exitStatus, 0);
  const std::string dense = ReadFile(dir / "Results.txt") + ReadFile(dir / "Solutions.txt");
  ASSERT_EQ(RunBinary(dir, Answers(), "--engine sparse").exitStatus, 0);
  EXPECT_EQ(ReadFile(dir / "Results.txt") + ReadFile(dir / "Solutions.txt"), dense);
  EXPECT_EQ(ReadFile(dir / "Results.txt"),
            ReadFile(FixturePath(std::string("golden/") + kGolden + "/expected/Results.txt")));
}

TEST(CommandLine, LongPeriodGeneratorAndItsStreamsGiveOtherReproducibleChains) {
  const FixtureCopy scratch = GoldenDir();
  const fs::path& dir = scratch.path;
  const auto results = [&](const char* args) {
    const ProgramRun run = RunBinary(dir, Answers(), args);
    EXPECT_EQ(run.exitStatus, 0) << args << run.err;
    return ReadFile(dir / "Results.txt");
  };
  const std::string classic = results("");
  const std::string longPeriod = results("--generator xoshiro256");
  EXPECT_NE(longPeriod, classic);
  EXPECT_EQ(results("--generator xoshiro256 --stream 0"), longPeriod);
  const std::string stream1 = results("--generator xoshiro256 --stream 1");
  EXPECT_NE(stream1, longPeriod);
  EXPECT_EQ(results("--generator xoshiro256 --stream 1"), stream1);
  EXPECT_EQ(results("--generator classic"), classic);
}

// The long-period generator takes any seed answer (its seeding maps every
// double to a state); the classic generator's limits do not apply to it.
TEST(CommandLine, LongPeriodGeneratorTakesSeedsTheClassicOneRefuses) {
  const FixtureCopy scratch = GoldenDir();
  const fs::path& dir = scratch.path;
  std::string answers = Answers();
  const auto seedAt = answers.find("123457");
  ASSERT_NE(seedAt, std::string::npos);
  std::vector<std::string> seen;
  for (const char* seed : {"0", "-5", "1E18"}) {
    const std::string withSeed = answers.substr(0, seedAt) + seed + answers.substr(seedAt + 6);
    EXPECT_EQ(RunBinary(dir, withSeed, "").exitStatus, 1) << seed;
    const ProgramRun run = RunBinary(dir, withSeed, "--generator xoshiro256");
    EXPECT_EQ(run.exitStatus, 0) << seed << run.err;
    seen.push_back(ReadFile(dir / "Results.txt"));
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  const ProgramRun big = RunBinary(dir, answers, "--generator xoshiro256 --stream 18446744073709551615");
  EXPECT_EQ(big.exitStatus, 0) << big.err;
}

TEST(PeriodWarning, AppearsOnlyWhenTheRunWouldDrawMoreThanThePeriod) {
  EXPECT_EQ(PeriodWarning(60000, 35000), "");
  EXPECT_EQ(PeriodWarning(0, 2000000000), "");
  const std::string warning = PeriodWarning(60000, 40000);
  EXPECT_EQ(warning.rfind("warning: this run draws about 2402880000 random numbers (60000 sweeps of 40000 equations)", 0),
            0u)
      << warning;
  EXPECT_NE(warning.find("--generator xoshiro256"), std::string::npos);
}

}  // namespace
