// Derived counts, and the answers the run refuses right after the dialogue,
// before any input file is read.
#include "model/run_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io/user_error.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The chain's three values are chain length, burn-in and lag, in the order used by the brace lists
// below.
struct ChainCase {
  ChainSettings chain;
  std::int32_t ncycles, nburn, nsaved;
};

// ncycles is chainLength/lag and nburn is burnIn/lag, both with integer division, and nsaved is
// their difference; for example 105/10 gives 10, 37/10 gives 3, and 10 - 3 leaves 7 saved.
TEST(DerivedCounts, CyclesAndBurnInTruncateTowardZero) {
  const ChainCase cases[] = {
      {{60000, 10000, 10}, 6000, 1000, 5000},
      {{65, 0, 10}, 6, 0, 6},
      {{100, 25, 10}, 10, 2, 8},
      {{105, 37, 10}, 10, 3, 7},
      {{1010, 260, 20}, 50, 13, 37},
      {{9, 0, 10}, 0, 0, 0},       // chain shorter than the lag: no cycle
      {{100, 100, 10}, 10, 10, 0},  // burn-in covers the chain
      {{100, 250, 10}, 10, 25, -15},
  };
  for (const ChainCase& c : cases) {
    RunSettings s;
    s.chain = c.chain;
    const DerivedCounts d = DeriveCounts(s);
    EXPECT_EQ(d.ncycles, c.ncycles) << c.chain.chainLength << "/" << c.chain.lag;
    EXPECT_EQ(d.nburn, c.nburn) << c.chain.burnIn << "/" << c.chain.lag;
    EXPECT_EQ(d.nsaved, c.nsaved);
  }
}

TEST(CheckSettings, AcceptsTheEdgesOfWhatTheModelCanRun) {
  RunSettings s = testing_support::MakeSettings(3, 3, 3, {1.0}, 0);  // one level: no column, but a valid effect
  // The accepted seeds include one with a fraction and ones beyond the 32-bit signed range.
  for (double seed : {1.0, 2147483646.0, 2147483647.0 * 3 + 5, 12345.5, 2.7e14}) {
    s.seed = seed;
    EXPECT_NO_THROW(CheckSettings(s)) << "seed " << seed;
  }
  // With no cycle to run, counts below 3 are harmless.
  s.seed = kDefaultSeed;
  s.ndata = 0;
  s.nped = 0;
  s.nanimdata = 0;
  // 9/10 gives zero cycles, so the checks that need at least 3 of each count do not apply.
  s.chain = {9, 0, 10};
  EXPECT_NO_THROW(CheckSettings(s));
}

// Each answer becomes one line of console input, in the order the dialogue asks its questions.
std::string Lines(std::initializer_list<const char*> answers) {
  std::string text;
  for (const char* a : answers) text += std::string(a) + "\n";
  return text;
}

struct RefusedCase {
  const char* name;
  std::string answers;
  const char* message;
};

// Failure output shows only the case name and not the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedAnswer : public ::testing::TestWithParam<RefusedCase> {};

// The whole program in an empty directory: the refusal must come before
// "data.txt" is looked for (otherwise the message would be about the missing
// file), and it must leave no input file, no scratch file and no header.
TEST_P(RefusedAnswer, StopsBeforeAnyFileIsRead) {
  const RefusedCase& c = GetParam();
  const TempDir scratch("refused");
  const fs::path& dir = scratch.path;
  // The directory is empty, so any attempt to read data.txt would show up as a missing-file error
  // instead of the expected message.
  const ProgramRun run = RunBinary(dir, c.answers);
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_EQ(run.err, std::string("repgibbs: ") + c.message + "\n");
  EXPECT_FALSE(fs::exists(dir / "data.txt"));
  EXPECT_FALSE(fs::exists(dir / "pedi.txt"));
  EXPECT_FALSE(fs::exists(dir / "title.txt"));
  // Results.txt must read as empty, so no header was written before the refusal.
  EXPECT_EQ(ReadFile(dir / "Results.txt"), "");
  EXPECT_EQ(run.out.find("ve="), std::string::npos);
}

// Each case gives just enough answers to reach the refused one; the last two cases stop at a
// non-integer answer and at the end of the input, and these report the console line.
INSTANTIATE_TEST_SUITE_P(
    Dialogue, RefusedAnswer,
    ::testing::Values(
        RefusedCase{"negative_ndata", Lines({"-1", "5", "3", "0", "0", "2", "2"}),
                    "the answer to \"Enter the total number of data\" is -1; it must be 0 or more"},
        RefusedCase{"negative_nped", Lines({"6", "-3", "0", "0", "0", "2", "2"}),
                    "the answer to \"Enter the total number of animals in the pedigree file\" is -3; it must be 0 or "
                    "more"},
        RefusedCase{"negative_nanimdata", Lines({"6", "5", "-1", "0", "0", "2", "2"}),
                    "the answer to \"Enter the total number of animals with data\" is -1; it must be 0 or more"},
        RefusedCase{"negative_nfix", Lines({"6", "5", "3", "-2", "0", "2", "2"}),
                    "the answer to \"Enter the number of 'fixed' effects\" is -2; it must be 0 or more"},
        RefusedCase{"level_count_with_fraction", Lines({"6", "5", "3", "1", "2.7", "0", "2", "2"}),
                    "the answer to \"Enter the number of levels of 'fixed' effect 1\" is 2.7; "
                    "a number of levels must be a whole number of at least 1"},
        RefusedCase{"level_count_below_one", Lines({"6", "5", "3", "2", "2", "-1", "0", "2", "2"}),
                    "the answer to \"Enter the number of levels of 'fixed' effect 2\" is -1; "
                    "a number of levels must be a whole number of at least 1"},
        RefusedCase{"negative_ncov", Lines({"6", "5", "3", "0", "-1", "2", "2"}),
                    "the answer to \"Enter the number of covariates (0,1,2,...)\" is -1; it must be 0 or more"},
        RefusedCase{"seed_zero", Lines({"6", "5", "3", "0", "0", "1", "0", "2"}),
                    "the answer to \"Enter a random seed\" is 0.00000000000000E+00; the seed must be above 0 and below "
                    "2.7e14 (a whole number from 1 to 2147483646 is usual)"},
        RefusedCase{"seed_negative", Lines({"6", "5", "3", "0", "0", "1", "-5", "2"}),
                    "the answer to \"Enter a random seed\" is -5.00000000000000; the seed must be above 0 and below "
                    "2.7e14 (a whole number from 1 to 2147483646 is usual)"},
        RefusedCase{"seed_too_large_for_the_step", Lines({"6", "5", "3", "0", "0", "1", "3E14", "2"}),
                    "the answer to \"Enter a random seed\" is 300000000000000; the seed must be above 0 and below "
                    "2.7e14 (a whole number from 1 to 2147483646 is usual)"},
        RefusedCase{"negative_chain_length", Lines({"6", "5", "3", "0", "0", "2", "1", "-100", "0", "10"}),
                    "the answer to \"Enter chain lenght\" is -100; it must be 0 or more"},
        RefusedCase{"negative_burn_in", Lines({"6", "5", "3", "0", "0", "2", "1", "100", "-1", "10"}),
                    "the answer to \"Enter burn-in\" is -1; it must be 0 or more"},
        RefusedCase{"lag_zero", Lines({"6", "5", "3", "0", "0", "2", "1", "100", "0", "0"}),
                    "the answer to \"Enter lag between samples\" is 0; it must be at least 1"},
        RefusedCase{"more_animals_with_data_than_in_pedigree", Lines({"6", "5", "6", "0", "0", "2", "2"}),
                    "the answer to \"Enter the total number of animals with data\" is 6; it cannot exceed the number of "
                    "animals in the pedigree file (5): every animal with data has its record in \"pedi.txt\""},
        RefusedCase{"two_records", Lines({"2", "5", "3", "0", "0", "2", "2"}),
                    "the answer to \"Enter the total number of data\" is 2; at least 3 are needed to sample the "
                    "variances (each draw needs one degree of freedom)"},
        RefusedCase{"two_pedigree_animals", Lines({"6", "2", "2", "0", "0", "2", "2"}),
                    "the answer to \"Enter the total number of animals in the pedigree file\" is 2; at least 3 are "
                    "needed to sample the variances (each draw needs one degree of freedom)"},
        RefusedCase{"two_animals_with_data", Lines({"6", "5", "2", "0", "0", "2", "1", "10", "0", "10"}),
                    "the answer to \"Enter the total number of animals with data\" is 2; at least 3 are needed to "
                    "sample the variances (each draw needs one degree of freedom)"},
        RefusedCase{"unreadable_answer", Lines({"6", "5.5"}),
                    "console:2: expected the answer to \"Enter the total number of animals in the pedigree file\" (a "
                    "whole number), found '5.5'"},
        RefusedCase{"input_ends_during_the_dialogue", Lines({"6", "5", "3", "0"}),
                    "console: expected the answer to \"Enter the number of covariates (0,1,2,...)\" (a whole number), "
                    "found the end of the input after line 4"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Chain length 5 with lag 10 gives 5/10 = 0 cycles, so the three counts of 2 pass the checks.
TEST(RefusedAnswer, CountsBelowThreePassWhenNoCycleRuns) {
  // Chain length 5 with lag 10: no sweep, so two records are harmless and
  // the run goes on to the data file (missing here).
  const TempDir scratch("nocycle");
  const fs::path& dir = scratch.path;
  const ProgramRun run = RunBinary(dir, Lines({"2", "2", "2", "0", "0", "2", "1", "5", "0", "10"}));
  EXPECT_NE(run.exitStatus, 0);
  // The only error left is the missing data.txt, which shows that the dialogue checks passed.
  EXPECT_EQ(run.err,
            "repgibbs: data.txt: cannot open the file (No such file or directory); it must be the file of that name in "
            "the working directory\n");
}

}  // namespace
