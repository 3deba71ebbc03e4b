// The program's few options: they choose how the chain is computed, never
// what the default run writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/chain_plan.h"
#include "driver/command_line.h"
#include "driver/run.h"
#include "io/command_line.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The golden fixture folder whose answers.txt and expected/Results.txt the tests below use.
const char* kGolden = "given_seed_105_37_10";

// Each test works in its own copy of the fixture, so runs that write Results.txt never touch the
// fixture itself.
FixtureCopy GoldenDir() { return FixtureCopy("options", std::string("golden/") + kGolden); }

// A line break is added so the last answer ends with one even if the file does not.
std::string Answers() { return ReadFile(FixturePath(std::string("golden/") + kGolden + "/answers.txt")) + "\n"; }

TEST(CommandLine, HelpVersionAndWrongArguments) {
  const TempDir scratch("options");
  const fs::path& dir = scratch.path;
  struct Case {
    const char* args;
    int status;
    const char* outputStart;
  };
  // Usage errors exit with status 2, write nothing to standard output and something to standard
  // error. --help and --version exit with 0 and begin standard output with the given text. No case
  // may leave a Results.txt behind.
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
    // No answers on standard input: every case must stop at the command line before any question
    // is read.
    const ProgramRun run = RunBinary(dir, "", c.args);
    EXPECT_EQ(run.exitStatus, c.status) << c.args;
    // rfind from position 0 is a starts-with test, and an empty prefix always passes it.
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
  // Both files are joined into one string so a single comparison covers them. The dense engine is
  // also held to the golden Results.txt below.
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
  // Classic is the default generator. xoshiro256 without --stream equals stream 0, stream 1
  // differs from it, and each choice gives the same file when run again.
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
  // The seed is found in the answers by its text and replaced in place. The 6 skipped characters
  // are the length of "123457".
  const auto seedAt = answers.find("123457");
  ASSERT_NE(seedAt, std::string::npos);
  std::vector<std::string> seen;
  // Each of these seeds must be refused by the classic generator with status 1 and accepted by
  // xoshiro256. Neighbouring seeds must give different chains.
  for (const char* seed : {"0", "-5", "1E18"}) {
    const std::string withSeed = answers.substr(0, seedAt) + seed + answers.substr(seedAt + 6);
    EXPECT_EQ(RunBinary(dir, withSeed, "").exitStatus, 1) << seed;
    const ProgramRun run = RunBinary(dir, withSeed, "--generator xoshiro256");
    EXPECT_EQ(run.exitStatus, 0) << seed << run.err;
    seen.push_back(ReadFile(dir / "Results.txt"));
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  // The largest 64-bit stream number is accepted. One more (2^64) is refused in
  // HelpVersionAndWrongArguments.
  const ProgramRun big = RunBinary(dir, answers, "--generator xoshiro256 --stream 18446744073709551615");
  EXPECT_EQ(big.exitStatus, 0) << big.err;
}

// Splits on whitespace only, with no quoting, so a case's argument string maps to the argument
// vector the parser sees.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// --recommended stands for four options, each of which an option given
// beside it (before or after) replaces; run.json gets the ones it set.
TEST(Recommended, StandsForFourOptionsThatExplicitOnesOverride) {
  struct Case {
    const char* args;
    // The core count handed to the parser. In the cases below, --recommended turns 8 cores into 4
    // chains, 2 into 2, 4 into 4, and 0 (unknown) into 1.
    unsigned cores;
    const char* sampler;
    const char* deviates;
    GeneratorKind generator;
    std::int32_t chains;
    // The options --recommended itself set, as run.json records them. This is nullopt when
    // --recommended is absent. An option given explicitly, or one it changes (--prior turns the
    // sampler into joint), drops or alters its entry.
    std::optional<std::vector<std::string>> recorded;
  };
  const auto x = GeneratorKind::kXoshiro256;
  const Case cases[] = {
      {"--recommended", 8, "joint-expanded", "exact", x, 4,
       std::vector<std::string>{"--deviates exact", "--sampler joint-expanded", "--generator xoshiro256",
                                "--chains 4"}},
      {"--recommended", 2, "joint-expanded", "exact", x, 2,
       std::vector<std::string>{"--deviates exact", "--sampler joint-expanded", "--generator xoshiro256",
                                "--chains 2"}},
      {"--recommended", 0, "joint-expanded", "exact", x, 1,  // cores unknown
       std::vector<std::string>{"--deviates exact", "--sampler joint-expanded", "--generator xoshiro256",
                                "--chains 1"}},
      {"--chains 8 --recommended", 2, "joint-expanded", "exact", x, 8,
       std::vector<std::string>{"--deviates exact", "--sampler joint-expanded", "--generator xoshiro256"}},
      {"--recommended --sampler=single-site --deviates approximate", 4, "single-site", "approximate", x, 4,
       std::vector<std::string>{"--generator xoshiro256", "--chains 4"}},
      {"--recommended --prior VPe=4,1", 4, "joint", "exact", x, 4,
       std::vector<std::string>{"--deviates exact", "--sampler joint", "--generator xoshiro256", "--chains 4"}},
      {"--recommended --generator classic", 4, "joint-expanded", "exact", GeneratorKind::kClassic, 4,
       std::vector<std::string>{"--deviates exact", "--sampler joint-expanded", "--chains 4"}},
      {"--sampler joint", 8, "joint", "approximate", GeneratorKind::kClassic, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const RunOptions o = ParseRepgibbsCommandLine(Words(c.args), c.cores).options;
    EXPECT_EQ(SamplerName(o.sampler), std::string(c.sampler)) << c.args;
    EXPECT_EQ(DeviateName(o.deviates), std::string(c.deviates)) << c.args;
    EXPECT_EQ(o.generator, c.generator) << c.args;
    EXPECT_EQ(o.chains, c.chains) << c.args;
    EXPECT_EQ(o.recommended, c.recorded) << c.args;
  }
  // The checks across options see what it stood for: a stream needs the long-period generator.
  EXPECT_THROW(ParseRepgibbsCommandLine(Words("--recommended --generator classic --stream 1"), 4), UsageError);
  EXPECT_NO_THROW(ParseRepgibbsCommandLine(Words("--recommended --stream 1"), 4));
}

// The whole program: --recommended runs exactly the chains of the options
// it stands for, records them, and drops the note a plain run ends with.
TEST(Recommended, RunsTheChainsOfItsOptionsAndRecordsThem) {
  const FixtureCopy scratch = GoldenDir();
  const fs::path& dir = scratch.path;
  // The spelled-out run comes first. Its two result files and its standard output are what the
  // --recommended run must reproduce byte for byte.
  const ProgramRun spelled =
      RunBinary(dir, Answers(), "--deviates exact --sampler joint-expanded --generator xoshiro256 --chains 2");
  ASSERT_EQ(spelled.exitStatus, 0) << spelled.err;
  const std::string expected = ReadFile(dir / "Results.txt") + ReadFile(dir / "Results.chain2.txt");
  const ProgramRun recommended = RunBinary(dir, Answers(), "--recommended --chains 2");
  ASSERT_EQ(recommended.exitStatus, 0) << recommended.err;
  EXPECT_EQ(ReadFile(dir / "Results.txt") + ReadFile(dir / "Results.chain2.txt"), expected);
  EXPECT_EQ(recommended.out, spelled.out);
  // A run with --recommended must not mention the option on standard error, unlike the plain run's
  // kRecommendedNote below.
  EXPECT_EQ(recommended.err.find("--recommended"), std::string::npos) << recommended.err;
  const nlohmann::json record = nlohmann::json::parse(ReadFile(dir / "run.json"));
  // "arguments" keeps the command line as typed. "recommended" lists only the three options not
  // overridden, since --chains 2 was explicit.
  EXPECT_EQ(record["arguments"], nlohmann::json({"--recommended", "--chains", "2"}));
  EXPECT_EQ(record["recommended"],
            nlohmann::json({"--deviates exact", "--sampler joint-expanded", "--generator xoshiro256"}));
  EXPECT_EQ(record["sampler"]["name"], "joint-expanded");
  EXPECT_EQ(record["generator"]["name"], "xoshiro256");
  // Without it the record has no such entry, and the note shows.
  const ProgramRun plain = RunBinary(dir, Answers(), "");
  EXPECT_EQ(plain.err, kRecommendedNote);
  EXPECT_FALSE(nlohmann::json::parse(ReadFile(dir / "run.json")).contains("recommended"));
}

// The arguments are sweeps and equations. 60000 × 35000 = 2100000000 gives no warning, and neither
// does 0 sweeps. 60000 × 40000 does give one. Its quoted count, 2402880000, is larger than
// 2400000000, so the estimate counts more draws than one per equation per sweep.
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
