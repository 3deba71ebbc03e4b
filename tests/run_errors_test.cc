// The whole program on inputs it must refuse, and on chains that save
// nothing. Each fault fixture under tests/fixtures/ replaces one file of
// tests/fixtures/small_model/ and says in its README what it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "model/storage.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// Header that a run of the small model writes (one fixed effect of two levels, one covariate)
// before its first row. It is also the whole file when no sample was saved.
const char* kHeader =
    "    ITER        VE          RSD           VA         VPe       MEAN     ef1lev1     ef1lev2     cov 1     \n";

// The small model's answers with chain length, burn-in and lag of our own
// (seed refused: the default seed).
std::string SmallAnswers(const std::string& levels, int chainLength, int burnIn, int lag) {
  // The levels answer goes on the fifth line, and the chain length, burn-in and lag follow the
  // next two answers. The closing empty line answers the final Enter, which FinalWait drops.
  return "6\n5\n3\n1\n" + levels + "\n1\n2\n1\n" + std::to_string(chainLength) + "\n" + std::to_string(burnIn) + "\n" +
         std::to_string(lag) + "\n\n";
}

// A run directory holding the small model with the fault fixture's files
// put over it; `missing` names an input file to leave out.
struct PreparedRun : FixtureCopy {
  // FixtureCopy first puts the whole small model in a scratch directory. The fixture's .txt files
  // then go over the files of the same name, so a fixture holds only what it changes.
  PreparedRun(const std::string& fixture, const std::string& missing) : FixtureCopy("fault", "small_model") {
    if (!fixture.empty()) {
      for (const auto& entry : fs::directory_iterator(FixturePath(fixture))) {
        if (entry.path().extension() == ".txt") {
          // Without overwrite_existing, copy_file would throw on every file the small model
          // already has.
          fs::copy_file(entry.path(), path / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
      }
    }
    // Removing after the copy means no fixture file can bring back the input meant to be missing.
    if (!missing.empty()) fs::remove(path / missing);
  }
};

// getline strips each '\n', keeps a last line that has no line end, and adds no empty line after a
// final '\n'. Line counts below therefore equal the number of rows.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One refused input: where its files come from, what is fed on standard input, and what must show
// on standard error.
struct FaultCase {
  const char* name;
  const char* fixture;  // folder under tests/fixtures, or "" for the small model as it is
  const char* missing;  // input file left out, or ""
  std::string answers;  // "" for the fixture's answers.txt
  const char* message;  // the error on standard error, without the program's name
  const char* warnings = "";  // what standard error shows before the error
  // Chooses which files must hold afterwards. If true, this run's header-only Results.txt and no
  // Solutions.txt; if false, the old results untouched.
  bool inChain = false;       // stopped in the chain rather than before it
};

// Text no run writes, so any rewrite of Results.txt or Solutions.txt by the failing run shows in
// the comparisons.
const std::string kOldResults = "    ITER        VE   (the results of an earlier run)\n       1      1.0000\n";
const std::string kOldSolutions = "position kind effect level animal mean sd reliability\n1 mean 0 0 0 1 0 NA\n";

// gtest prints the case by name in failure messages instead of dumping the struct's bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, StopsWithAMessageAndKeepsTheLastGoodResults) {
  const FaultCase& c = GetParam();
  const PreparedRun scratch(c.fixture, c.missing);
  const fs::path& dir = scratch.path;
  // An empty answers string takes the fixture's own answers.txt; only covariate_beyond_bound does
  // so below.
  const std::string answers = c.answers.empty() ? ReadFile(FixturePath(c.fixture) / "answers.txt") : c.answers;
  // The results of an earlier run, and the leftover of a killed one.
  WriteFile(dir / "Results.txt", kOldResults);
  WriteFile(dir / "Solutions.txt", kOldSolutions);
  const ProgramRun run = RunBinary(dir, answers);
  EXPECT_EQ(run.exitStatus, 1);
  // Standard error must be exactly the warnings, then the program's name, the message and one line
  // end; any further output fails the test.
  EXPECT_EQ(run.err, std::string(c.warnings) + "repgibbs: " + c.message + "\n");
  // Only prompts reached the console: no cycle line, no summary.
  for (const std::string& line : LinesOf(run.out)) {
    // Prompts start with a space and a capital letter. A cycle line starts with spaces and digits,
    // and the summary with " ve=", so either one fails this check.
    EXPECT_TRUE(line.size() > 1 && line[0] == ' ' && std::isupper(static_cast<unsigned char>(line[1])))
        << "unexpected console line: " << line;
  }
  // The state of the files tells whether the run got into the chain before stopping.
  if (c.inChain) {
    // The chain had started: "Results.txt" is this run's, with its header
    // and no row, and the old solutions are gone.
    EXPECT_EQ(ReadFile(dir / "Results.txt"), std::string(kHeader));
    // Once the chain starts, the old Solutions.txt is removed, even though this run never writes
    // new solutions.
    EXPECT_FALSE(fs::exists(dir / "Solutions.txt"));
  } else {
    // Stopped before the chain: the last good results are as they were.
    EXPECT_EQ(ReadFile(dir / "Results.txt"), kOldResults);
    EXPECT_EQ(ReadFile(dir / "Solutions.txt"), kOldSolutions);
  }
  // No case may leave a title.txt behind, whether or not the run reached the chain.
  EXPECT_FALSE(fs::exists(dir / "title.txt"));
  // A missing input file is reported, not created empty.
  if (*c.missing) {
    // The run must not create the missing input as an empty file while trying to open it.
    EXPECT_FALSE(fs::exists(dir / c.missing));
  }
}

const std::string kRun = SmallAnswers("2", 20, 0, 10);

// The name generator turns each case's name into the test name, so those names must stay valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Fault,
    ::testing::Values(
        FaultCase{"missing_data_file", "", "data.txt", kRun,
                  "data.txt: cannot open the file (No such file or directory); it must be the file of that name in the "
                  "working directory"},
        FaultCase{"missing_pedigree_file", "", "pedi.txt", kRun,
                  "pedi.txt: cannot open the file (No such file or directory); it must be the file of that name in the "
                  "working directory"},
        FaultCase{"data_animal_outside_range", "data_animal_outside_range", "", kRun,
                  "data.txt:4: record 4: the animal number 4 is outside 1 .. 3 (animals with data are numbered from 1 "
                  "to the number of animals with data)"},
        FaultCase{"data_ends_early", "data_ends_early", "", kRun,
                  "data.txt: expected the animal number of record 6 (a number), found the end of the file after line "
                  "5"},
        FaultCase{"data_letter_for_observation", "data_letter_for_observation", "", kRun,
                  "data.txt:3: expected the observation of record 3 (a number), found 'n/a'"},
        FaultCase{"data_level_with_fraction", "data_level_with_fraction", "", kRun,
                  "data.txt:2: expected the level of fixed effect 1 of record 2 (a whole number), found '1.5'"},
        FaultCase{"pedigree_animal_outside_range", "pedigree_animal_outside_range", "", kRun,
                  "pedi.txt:5: record 5: the animal 6 is outside 1 .. 5 (animals are numbered 1 to 5)"},
        FaultCase{"pedigree_parent_outside_range", "pedigree_parent_outside_range", "", kRun,
                  "pedi.txt:2: record 2: the sire 7 of animal 2 is outside 0 .. 5 (0 = unknown)"},
        FaultCase{"pedigree_one_known_parent", "pedigree_one_known_parent", "", kRun,
                  "pedi.txt:2: record 2: animal 2 has only one known parent (sire 4, dam 0); give both parents or "
                  "neither (repgibbs-prep replaces a missing parent by a founder)"},
        FaultCase{"pedigree_ends_early", "pedigree_ends_early", "", kRun,
                  "pedi.txt: expected the animal of record 5 (a whole number), found the end of the file after line 4"},
        // A count far beyond what the file holds (the seed typed as the
        // number of covariates) is refused before any array is sized by it.
        FaultCase{"covariates_far_beyond_the_file", "", "", "6\n5\n3\n1\n2\n1000000\n2\n2\n\n",
                  "data.txt has 77 bytes, far too few for the 6 records of 1000003 values each that the answers "
                  "describe (at least one character and one separator per value); check the answers to \"Enter the "
                  "total number of data\", \"Enter the number of 'fixed' effects\" and \"Enter the number of "
                  "covariates (0,1,2,...)\""},
        FaultCase{"pedigree_own_sire", "pedigree_own_sire", "", kRun,
                  "pedi.txt:4: record 4: animal 4 is its own sire; give its true parents, or 0 0 when they are "
                  "unknown"},
        FaultCase{"pedigree_same_sire_and_dam", "pedigree_same_sire_and_dam", "", kRun,
                  "pedi.txt:1: record 1: animal 1 has the same animal, 4, as sire and dam; give two different "
                  "parents, or 0 0 when they are unknown"},
        FaultCase{"pedigree_ancestor_loop", "pedigree_ancestor_loop", "", kRun,
                  "pedi.txt:1: record 1: animal 1 is its own ancestor (offspring -> parent: 1 -> 4 -> 1; lines 1, "
                  "4); correct the parents on one of these lines"},
        FaultCase{"negative_effect_bound", "negative_effect_bound", "", kRun,
                  "data.txt: the bound on the sampled effects, the mean of the observations plus 10 standard "
                  "deviations, is -92.43382354637748, not positive, so no sampled value could be accepted; shift the "
                  "observations so that their mean is positive (add a constant to every observation)"},
        FaultCase{"constant_covariate", "constant_covariate", "", kRun,
                  "covariate 1 has the same value, 3, in every record, so its equation has no information and the "
                  "chain cannot run; leave it out of the model"},
        FaultCase{"covariate_constant_after_rounding", "covariate_constant_after_rounding", "", kRun,
                  "covariate 1 has the same value, 28.8637, in every record, so its equation has no "
                  "information and the chain cannot run; leave it out of the model"},
        FaultCase{"observations_mean_outside_bound", "observations_mean_outside_bound", "", kRun,
                  "data.txt: the mean of the observations, -4.6, lies outside the bound on the "
                  "sampled effects, -1.6289646009590175 .. 1.6289646009590175 (the mean plus 10 standard "
                  "deviations), so the overall mean could never be accepted; shift the observations so that their "
                  "mean is positive (add a constant to every observation)"},
        FaultCase{"observations_overflow", "observations_overflow", "", kRun,
                  "data.txt: the observations are too large for their sum of squares (the largest is "
                  "2e+200, record 2), so the bound on the sampled effects is not a number; rescale "
                  "the observations (divide each by a power of 10)"},
        FaultCase{"covariate_overflows", "covariate_overflows", "", kRun,
                  "the equation of covariate 1 overflows: a sum of squares or of products of its values with the "
                  "observations is too large for a double; rescale the covariate (divide each value by a power of "
                  "10)"},
        // The draws of one position never land inside the bound: the run
        // gives up after its limit of consecutive attempts.
        FaultCase{"covariate_beyond_bound", "covariate_beyond_bound", "", "",
                  "the draws of covariate 1 (equation 3) fell outside the bound on the effects 10000000 times in a "
                  "row (conditional mean 693.7685774559136, standard deviation 84.85387442244529, bound "
                  "-21.785103408671436 .. 21.785103408671436, the mean of the observations plus 10 standard "
                  "deviations), so the chain cannot go on; rescale the covariate (for example express it in larger "
                  "or smaller units) so that its coefficient lies well inside the bound",
                  "", true},
        FaultCase{"observations_tiny_scale", "observations_tiny_scale", "", kRun,
                  "the draws of the overall mean (equation 1) fell outside the bound on the effects 10000000 times "
                  "in a row (conditional mean 1.055e-09, standard deviation 0.7071067811865476, bound "
                  "-1.7023020933072763e-09 .. 1.7023020933072763e-09, the mean of the observations plus 10 "
                  "standard deviations), so the chain cannot go on; shift the observations (add a constant to each) "
                  "so that their mean lies well inside the bound, or rescale them",
                  "warning: data.txt: the variance of the observations is 4.189999999999821e-21, so VE, VA and VPe "
                  "will print as 0.0000 or nearly so in Results.txt (4 decimals; the means on the console stay "
                  "exact); multiply every observation by 1E11 for readable results\n",
                  true},
        FaultCase{"uninformed_level_column", "uninformed_level_column", "", SmallAnswers("3", 20, 0, 10),
                  "fixed effect 1: no record has level 1 or the last level 3, so its equation has no information and "
                  "the chain cannot run"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The summary block of the console: from " ve=" to the line before the
// waiting notice (in any wording).
std::string SummaryOf(const std::string& out) {
  // Without " ve=" there is no summary to compare. Otherwise the block runs through the end of the
  // " lag = " line that follows it.
  const std::size_t start = out.find(" ve=");
  if (start == std::string::npos) return "(no summary)";
  const std::size_t lag = out.find(" lag = ", start);
  return out.substr(start, out.find('\n', lag) + 1 - start);
}

// A chain of 9 is shorter than the lag of 10, so no cycle runs. The summary says so for each
// variance and reports chain length 0, not 9.
TEST(SavesNothing, ChainShorterThanTheLagRunsNoCycleAndGoesToTheSummary) {
  const PreparedRun scratch("", "");
  const fs::path& dir = scratch.path;
  const ProgramRun run = RunBinary(dir, SmallAnswers("2", 9, 0, 10));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, kRecommendedNote);
  // 27 is the length of " Enter lag between samples\n", so the comparison starts right after the
  // last prompt.
  const std::string afterPrompts = run.out.substr(run.out.find(" Enter lag between samples\n") + 27);
  EXPECT_EQ(afterPrompts.substr(0, afterPrompts.find(" lag = ")),
            " ve=    no saved samples\n"
            " va=    no saved samples\n"
            " vpe=   no saved samples\n"
            " Chain length =            0\n"
            " Burn-in  =            0\n"
            " Saved chain length =            0\n");
  // Nothing was saved, yet the file is this run's: its header alone.
  EXPECT_EQ(ReadFile(dir / "Results.txt"), kHeader);
}

TEST(SavesNothing, BurnInCoveringTheChainWritesConsoleLinesButNoRows) {
  const PreparedRun scratch("", "");
  const fs::path& dir = scratch.path;
  const ProgramRun run = RunBinary(dir, SmallAnswers("2", 30, 35, 10));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> cycleNumbers;
  for (const std::string& line : LinesOf(run.out)) {
    const std::string field = line.substr(0, 8);
    const std::size_t digits = field.find_first_not_of(' ');
    // Cycle lines are found by shape: 44 characters whose first 8 are right-aligned digits, as
    // CycleLine writes them.
    if (line.size() == 44 && digits < 8 && field.find_first_not_of("0123456789", digits) == std::string::npos) {
      cycleNumbers.push_back(field);
    }
  }
  EXPECT_EQ(cycleNumbers, (std::vector<std::string>{"       1", "       2", "       3"}));
  EXPECT_EQ(SummaryOf(run.out),
            " ve=    no saved samples\n"
            " va=    no saved samples\n"
            " vpe=   no saved samples\n"
            " Chain length =           30\n"
            " Burn-in  =           30\n"
            " Saved chain length =            0\n"
            " lag =           10\n");
  EXPECT_EQ(ReadFile(dir / "Results.txt"), kHeader);
}

// Long files from another model must be replaced whole, not overwritten in place, which would
// leave their tails behind.
TEST(OldFiles, TitleAndResultsFromAnEarlierRunAreReplaced) {
  const PreparedRun scratch("", "");
  const fs::path& dir = scratch.path;
  std::string oldTitles, oldResults;
  for (int i = 0; i < 30; ++i) oldTitles += "an old label of another model " + std::to_string(i) + "\n";
  for (int i = 0; i < 100; ++i) oldResults += "an old row " + std::to_string(i) + "\n";
  WriteFile(dir / "title.txt", oldTitles);
  WriteFile(dir / "Results.txt", oldResults);
  const ProgramRun run = RunBinary(dir, SmallAnswers("2", 20, 0, 10));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir / "title.txt"));
  const std::vector<std::string> results = LinesOf(ReadFile(dir / "Results.txt"));
  // 20 / 10 = 2 saved cycles under the header.
  ASSERT_EQ(results.size(), 3u);  // the header and two saved cycles
  EXPECT_EQ(results[0] + "\n", kHeader);
  EXPECT_EQ(results[1].substr(0, 8), "       1");
  EXPECT_EQ(results[2].substr(0, 8), "       2");
  // 4 variance fields, then MEAN, two levels and one covariate (nrep 4).
  EXPECT_EQ(results[2].size(), 8u + 12u * (4u + 4u));
}

// Inputs the run can use but the user should hear about: the warning, once,
// and the run goes on to the end.
TEST(Warnings, AreNamedWithTheRemedyAndTheRunGoesOn) {
  const struct {
    const char* fixture;
    const char* levels;
    const char* warning;
  } cases[] = {
      {"data_levels_outside_range", "2",
       "warning: data.txt:2: record 2 has level 3 of fixed effect 1, outside 1 .. 2; such a level codes as 0 in "
       "every column of its effect (1 more level out of range)\n"},
      {"level_without_records", "4",
       "warning: data.txt: fixed effect 1: level 3 of 1 .. 4 has no record, so the overall mean and the levels "
       "of this effect are not identified and the chain drifts; renumber the levels that occur as 1 .. n "
       "without gaps and answer n (repgibbs-prep does this)\n"},
      {"observations_all_equal", "2",
       "warning: data.txt: every observation is 10.5, so the trait does not vary and there is nothing to partition: "
       "the draws of VE, VA and VPe follow from the starting values and the priors alone; check that the "
       "observation is the last value of each record\n"},
      {"animal_without_records", "2",
       "warning: data.txt: animal 2 of 1 .. 3 (the animals with data) has no record, so its permanent environmental "
       "effect rests on VPe alone and still counts in its degrees of freedom; answer the number of animals that have "
       "records, numbered 1 .. n in data.txt and pedi.txt (repgibbs-prep does this)\n"},
      {"observations_too_wide", "2",
       "warning: data.txt: the observations have variance 25366666.666666664 and mean 8833.333333333334, so draws "
       "of VE, VA and VPe (or the overall mean) above 9999999.9999 will print as asterisks in Results.txt (12 "
       "characters with 4 decimals; the means on the console stay exact); divide every observation by 1E1 for "
       "readable results\n"},
  };
  // Each fixture runs to completion on its own scratch copy.
  for (const auto& c : cases) {
    const PreparedRun scratch(c.fixture, "");
    const ProgramRun run = RunBinary(scratch.path, SmallAnswers(c.levels, 20, 0, 10));
    EXPECT_EQ(run.exitStatus, 0) << c.fixture << ": " << run.err;
    // The warning appears exactly once and ahead of kRecommendedNote, which every successful run
    // here ends standard error with.
    EXPECT_EQ(run.err, c.warning + std::string(kRecommendedNote)) << c.fixture;
    // The warning does not shorten the run: the header and both saved rows are written.
    EXPECT_EQ(LinesOf(ReadFile(scratch.path / "Results.txt")).size(), 3u) << c.fixture;
  }
}

// Answers that do not fit data.txt although every read succeeds: a warning
// that names what seems wrong, and the chain the answers describe. Remarks
// (text) after a record or after the last one stay silent.
TEST(Warnings, AnswersThatDoNotFitTheDataFileAreNamed) {
  // Shared wording of the question that the first case's warning asks.
  const std::string fitQuestion =
      "are the answers to \"Enter the number of 'fixed' effects\" and \"Enter the number of covariates (0,1,2,...)\" "
      "right?";
  const struct {
    const char* name;
    const char* fixture;
    std::string answers;
    std::string warning;
  } cases[] = {
      {"a covariate left out", "", "6\n5\n3\n1\n2\n0\n2\n1\n20\n0\n10\n\n",
       "warning: data.txt: every record has 1 more number after its observation than the answers describe (the "
       "animal, 1 fixed-effect level, 0 covariates and the observation); " +
           fitQuestion + " A covariate or an effect left out makes one of its values the observation\n"},
      {"a record too few", "", "5\n5\n3\n1\n2\n1\n2\n1\n20\n0\n10\n\n",
       "warning: data.txt: 4 numbers follow record 5, the last that the answers count, on line 6: 1 more record of 4 "
       "values, it seems; is the answer to \"Enter the total number of data\" (5) right? Only 5 records are read\n"},
      {"more fixed-effect equations than records", "more_fixed_equations_than_records",
       "6\n5\n3\n2\n4\n3\n1\n2\n1\n20\n0\n10\n\n",
       "warning: the answers describe 7 fixed-effect equations (the overall mean, the levels of each effect beyond its "
       "first, the covariates) but only 6 records: the fixed effects cannot all be told apart; check the answers on "
       "the fixed effects, their levels and the covariates, and to \"Enter the total number of data\"\n"},
      {"remarks after the records", "remarks_after_records", SmallAnswers("2", 20, 0, 10), ""},
  };
  const PreparedRun plain("", "");
  // Baseline run whose Results.txt the remarks fixture must reproduce byte for byte.
  ASSERT_EQ(RunBinary(plain.path, SmallAnswers("2", 20, 0, 10)).exitStatus, 0);
  for (const auto& c : cases) {
    const PreparedRun scratch(c.fixture, "");
    const ProgramRun run = RunBinary(scratch.path, c.answers);
    EXPECT_EQ(run.exitStatus, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, std::string(c.warning) + std::string(kRecommendedNote)) << c.name;
    EXPECT_EQ(LinesOf(ReadFile(scratch.path / "Results.txt")).size(), 3u) << c.name;
  }
  // Remarks change nothing: the same chain as the plain records.
  const PreparedRun remarks("remarks_after_records", "");
  ASSERT_EQ(RunBinary(remarks.path, SmallAnswers("2", 20, 0, 10)).exitStatus, 0);
  // Both runs use the default seed, so equal files mean the remarks changed neither the data read
  // nor the draws.
  EXPECT_EQ(ReadFile(remarks.path / "Results.txt"), ReadFile(plain.path / "Results.txt"));
}

// A value far too long for its field is quoted by its start and its length,
// and a number longer than the reader takes says that limit; the last good
// results stay.
TEST(LongValues, AreQuotedShortAndTheLimitOfANumberIsNamed) {
  // 70 digits exceed the 64-character limit on a number. 5000 letters are no number at any length;
  // both are quoted by their first 32 characters and their length.
  const std::string digits(70, '1'), garbage(5000, 'x');
  const struct {
    std::string observation, args, message;
  } cases[] = {
      {digits, "",
       "repgibbs: data.txt:3: expected the observation of record 3 (a number), found "
       "'11111111111111111111111111111111... (70 characters)' (longer than the 64 characters a number may have "
       "here)\n"},
      {garbage, "",
       "repgibbs: data.txt:3: expected the observation of record 3 (a number), found "
       "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (5000 characters)'\n"},
      {"9.7", "--engine " + garbage,
       "repgibbs: option --engine: expected sparse or dense, found 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (5000 "
       "characters)'\n"},
  };
  for (const auto& c : cases) {
    const PreparedRun scratch("", "");
    std::string data = ReadFile(scratch.path / "data.txt");
    // The first "9.7" in the small model's data.txt is the observation of record 3, as the
    // messages say. The third case puts "9.7" back and puts its fault in the command-line option
    // instead.
    data.replace(data.find("9.7"), 3, c.observation);
    WriteFile(scratch.path / "data.txt", data);
    WriteFile(scratch.path / "Results.txt", kOldResults);
    const ProgramRun run = RunBinary(scratch.path, SmallAnswers("2", 20, 0, 10), c.args);
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_EQ(run.err, c.message);
    // A value refused while reading the inputs leaves the earlier results as they were.
    EXPECT_EQ(ReadFile(scratch.path / "Results.txt"), kOldResults);
  }
}

// Removing the input first, then making a directory of its name, keeps the failure to the kind of
// path and not to the file's content.
TEST(WrongKindOfPath, AnInputThatIsADirectoryIsNamedAndTheOldResultsStay) {
  for (const char* name : {"data.txt", "pedi.txt"}) {
    const PreparedRun scratch("", name);
    const fs::path& dir = scratch.path;
    fs::create_directory(dir / name);
    WriteFile(dir / "Results.txt", kOldResults);
    const ProgramRun run = RunBinary(dir, kRun);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, std::string("repgibbs: ") + name +
                           ": is a directory, not a file; it must be the file of that name in the working directory\n");
    EXPECT_EQ(ReadFile(dir / "Results.txt"), kOldResults);
  }
}

TEST(AbsurdCounts, AreCheckedAgainstMemoryRightAfterTheirQuestion) {
  const double available = AvailableMemoryBytes();
  // The 200 GB need is only sure to exceed memory when memory can be measured and is below 2e11
  // bytes; otherwise the test is skipped.
  if (available <= 0 || available > 2e11) GTEST_SKIP() << "memory cannot be told here, or is too large";
  const PreparedRun scratch("", "");
  const fs::path& dir = scratch.path;
  // 2147483647 fixed effects on 6 records need over 200 GB for their levels:
  // refused before the first level question, not after zero-filling them.
  const ProgramRun run = RunBinary(dir, "6\n5\n3\n2147483647\n");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err.rfind("repgibbs: the answer to \"Enter the number of 'fixed' effects\" is 2147483647: with the "
                          "answers so far the model needs at least ",
                          0),
            0u)
      << run.err;
  EXPECT_NE(run.err.find(" of memory, but only "), std::string::npos);
  // The check comes right after that count's question, before any level question is printed.
  EXPECT_EQ(run.out.find("Enter the number of levels"), std::string::npos);
}

TEST(FinalWait, InputEndingBeforeTheEnterEndsTheRunNormally) {
  const PreparedRun scratch("", "");
  const fs::path& dir = scratch.path;
  std::string answers = SmallAnswers("2", 20, 0, 10);
  // The answers end right after the lag line; the final wait must treat the end of input as its
  // Enter.
  answers.pop_back();  // no line for the final Enter
  const ProgramRun run = RunBinary(dir, answers);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find(" lag =           10\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(DiskFull, ResultsAreCutBackToTheirLastCompleteRow) {
  // 1000 / 10 = 100 saved samples: the header and 100 rows, 101 lines in all.
  const std::string answers = SmallAnswers("2", 1000, 0, 10);  // 100 saved samples, about 10 kB of results
  const PreparedRun wholeRun("", "");
  const fs::path& whole = wholeRun.path;
  ASSERT_EQ(RunBinary(whole, answers).exitStatus, 0);
  const std::vector<std::string> allRows = LinesOf(ReadFile(whole / "Results.txt"));
  ASSERT_EQ(allRows.size(), 101u);

  // Every file limited to 4000 bytes: the console stays below it, the
  // results pass it in their 38th row.
  const PreparedRun scratch("", "");
  const fs::path& dir = scratch.path;
  WriteFile(dir / "Solutions.txt", "old solutions\n");
  // Rows are 104 characters plus a line end. The header and 37 rows stay within 4000 bytes, and
  // the 38th row crosses the limit.
  const ProgramRun run = RunBinaryWithFileLimit(dir, answers, 4000);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err,
            "repgibbs: cannot write \"Results.txt\": File too large; it was cut back to its last complete row (37 "
            "saved samples)\n");
  const std::string results = ReadFile(dir / "Results.txt");
  EXPECT_EQ(results.back(), '\n');
  const std::vector<std::string> rows = LinesOf(results);
  // The file is cut back to the header and 37 whole rows. These equal the first lines of the
  // unlimited run, since both runs use the same answers and default seed.
  ASSERT_EQ(rows.size(), 38u);
  EXPECT_TRUE(std::equal(rows.begin(), rows.end(), allRows.begin()));
  // The chain had started, so the old solutions are gone even though the run failed.
  EXPECT_FALSE(fs::exists(dir / "Solutions.txt"));
}

// A leftover Solutions.txt.partial must not outlast a run that starts the chain; the finished run
// leaves only Solutions.txt.
TEST(OldFiles, AStaleSolutionsPartialIsRemovedWhenTheChainStarts) {
  const PreparedRun scratch("", "");
  const fs::path& dir = scratch.path;
  WriteFile(dir / "Solutions.txt.partial", "left by a killed run\n");
  EXPECT_EQ(RunBinary(dir, SmallAnswers("2", 20, 0, 10)).exitStatus, 0);
  EXPECT_FALSE(fs::exists(dir / "Solutions.txt.partial"));
  EXPECT_TRUE(fs::exists(dir / "Solutions.txt"));
}

}  // namespace
