// Opt-in options of the sampler, run through the built program: each gives
// another reproducible chain, the two engines still agree bit for bit, and
// the default run is untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// Input files of a small model whose expected output is kept; the tests below run on copies of
// them.
const std::string kGolden = "golden/given_seed_105_37_10/";

// Each test works in its own copy, so files written or edited by one test do not reach another.
FixtureCopy GoldenCopy() { return FixtureCopy("opt_in", kGolden); }

std::string Answers() { return ReadFile(FixturePath(kGolden + "answers.txt")) + "\n"; }

// The bundled example: 400 animals over 5 generations of few sires, so many
// parents are inbred; a chain of 200 sweeps.
const std::string kExample = "../../examples/simulated/";
// Dialogue answers for the example, one per line, given to the program's standard input.
const std::string kExampleAnswers = "861\n400\n250\n2\n8\n2\n1\n1\n105\n1\n200\n0\n10\n\n";

FixtureCopy ExampleCopy() { return FixtureCopy("opt_in", kExample); }

// Results.txt and Solutions.txt of a run with these arguments.
std::string RunFiles(const fs::path& dir, const std::string& args, const std::string& answers = Answers()) {
  // The exit status is checked here, so a failed run cannot pass unnoticed when the caller
  // compares only file contents.
  const ProgramRun run = RunBinary(dir, answers, args);
  EXPECT_EQ(run.exitStatus, 0) << args << ": " << run.err;
  // Both files in one string, so a single comparison covers the draws and the posterior means.
  return ReadFile(dir / "Results.txt") + ReadFile(dir / "Solutions.txt");
}

// For each option, three things are checked. The chain must differ from the default one, the dense
// engine must give the same bytes as the run without an engine flag, and a repeat run must match.
// At the end, naming the default values explicitly must reproduce the default run.
TEST(OptInOptions, EachGivesAnotherReproducibleChainThatBothEnginesAgreeOn) {
  const FixtureCopy scratch = ExampleCopy();
  const fs::path& dir = scratch.path;
  const std::string byDefault = RunFiles(dir, "", kExampleAnswers);
  const std::string options[] = {"--deviates exact", "--deviates exact --generator xoshiro256",
                                 "--prior VA=4,2 --prior VE=2,1.5 --prior VPe=3,1", "--inbreeding",
                                 "--inbreeding --deviates exact --prior VA=4,2", "--sampler joint",
                                 "--sampler joint --prior VA=4,2", "--sampler joint-expanded --deviates exact --prior VE=3,1",
                                 "--chains 2 --deviates exact --sampler joint-expanded --inbreeding",
                                 "--fixed-coding reference",
                                 "--fixed-coding reference --sampler joint-expanded --deviates exact --inbreeding",
                                 "--fixed-coding reference --sampler joint --prior VA=4,2 --prior VE=3,1",
                                 "--chains 2 --fixed-coding reference --generator xoshiro256"};
  for (const std::string& option : options) {
    const std::string sparse = RunFiles(dir, option, kExampleAnswers);
    EXPECT_NE(sparse, byDefault) << option;
    EXPECT_EQ(RunFiles(dir, option + " --engine dense", kExampleAnswers), sparse) << option;
    EXPECT_EQ(RunFiles(dir, option, kExampleAnswers), sparse) << option;
  }
  EXPECT_EQ(RunFiles(dir, "--deviates approximate", kExampleAnswers), byDefault);
  EXPECT_EQ(RunFiles(dir, "--fixed-coding effect", kExampleAnswers), byDefault);
}

// A prior worth a million observations holds its variance at its scale,
// and only that variance.
TEST(OptInOptions, APriorActsOnItsOwnVariance) {
  const FixtureCopy scratch = GoldenCopy();
  const fs::path& dir = scratch.path;
  // Reads only the first five columns of each row after the header and skips the rest of the line.
  // It returns the smallest VA, the largest VA and the mean VE over all samples.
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
  // With nu = 1e6, every VA draw must stay within 1 % of the prior's scale 7.5.
  const std::vector<double> held = columns("--prior VA=1e6,7.5");
  EXPECT_GT(held[0], 7.5 * 0.99);
  EXPECT_LT(held[1], 7.5 * 1.01);
  // Under a prior on VE, VA must still vary: its smallest draw falls below 7.0. This shows the
  // prior acts only on its own variance.
  const std::vector<double> heldVe = columns("--prior VE=1e6,0.25");
  EXPECT_NEAR(heldVe[2], 0.25, 0.0025);
  EXPECT_LT(heldVe[0], 7.0);
}

// An animal listed with two different pairs of parents (a warning without
// --inbreeding) leaves its inbreeding undefined.
TEST(OptInOptions, InbreedingIsReportedAndAnUndefinedOneStopsTheRun) {
  const FixtureCopy scratch = ExampleCopy();
  const fs::path& dir = scratch.path;
  // The summary line gives the count of inbred animals and the mean and largest F of the example
  // pedigree.
  const ProgramRun run = RunBinary(dir, kExampleAnswers, "--inbreeding");
  EXPECT_NE(run.out.find("\n Inbreeding: 149 of 400 animals inbred, mean F 0.0309, largest F 0.2578\n"),
            std::string::npos)
      << run.out;
  // Animal 1 once more, as the offspring of founders 315 and 288.
  std::string pedigree = ReadFile(dir / "pedi.txt");
  // A replacement of length 0 inserts the second record of animal 1 just before the line of animal
  // 400.
  pedigree.replace(pedigree.find("\n400 317 310"), 0, "\n1 315 288");
  WriteFile(dir / "pedi.txt", pedigree);
  // Without --inbreeding the duplicate parents do not stop the run.
  EXPECT_EQ(RunBinary(dir, kExampleAnswers).exitStatus, 0);
  const ProgramRun refused = RunBinary(dir, kExampleAnswers, "--inbreeding");
  // Refused input data ends with status 1. Bad command-line values end with status 2 (see the last
  // test).
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.err.find("repgibbs: pedi.txt: records "), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(": animal 1 is listed with sire "), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("and with sire 315, dam 288; inbreeding needs one pair of parents per animal"),
            std::string::npos)
      << refused.err;
}

TEST(OptInOptions, TheRunRecordNamesThem) {
  const FixtureCopy scratch = ExampleCopy();
  const fs::path& dir = scratch.path;
  // Runs with the given arguments and returns the "sampler" object of run.json.
  const auto sampler = [&](const std::string& args) {
    RunFiles(dir, args, kExampleAnswers);
    return nlohmann::json::parse(ReadFile(dir / "run.json"))["sampler"];
  };
  const nlohmann::json byDefault = sampler("");
  EXPECT_EQ(byDefault["name"], "single-site");
  EXPECT_EQ(byDefault["deviates"], "approximate");
  // A variance without a prior is written as null, not as a default prior.
  EXPECT_TRUE(byDefault["priors"]["VA"].is_null());
  EXPECT_EQ(byDefault["inbreeding"], false);
  EXPECT_EQ(byDefault["fixed_coding"], "effect");
  const nlohmann::json chosen =
      sampler("--deviates exact --prior VA=4,2.5 --inbreeding --sampler joint --fixed-coding reference");
  EXPECT_EQ(chosen["name"], "joint");
  EXPECT_EQ(chosen["deviates"], "exact");
  EXPECT_EQ(chosen["priors"]["VA"]["nu"], 4.0);
  EXPECT_EQ(chosen["priors"]["VA"]["s2"], 2.5);
  EXPECT_TRUE(chosen["priors"]["VE"].is_null());
  EXPECT_EQ(chosen["inbreeding"], true);
  EXPECT_EQ(chosen["fixed_coding"], "reference");
}

// With reference coding the files give the effect-coded parameters: every
// row's levels of an effect sum to zero, and Solutions.txt's fixed
// positions are the means of Results.txt's columns. A level outside the
// effect's levels is refused, naming the record, before any file changes.
TEST(OptInOptions, ReferenceCodingWritesEffectCodedDrawsAndRefusesLevelsOutside) {
  const FixtureCopy scratch = GoldenCopy();
  const fs::path& dir = scratch.path;
  RunFiles(dir, "--fixed-coding reference");
  std::istringstream rows(ReadFile(dir / "Results.txt"));
  std::string header;
  std::getline(rows, header);
  double sample, ve, rsd, va, vpe, mean, level1, level2, level3, covariate;
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  int n = 0;
  // Each row holds sample, VE, RSD, VA, VPe, the mean, the three levels of effect 1 and the
  // covariate.
  while (rows >> sample >> ve >> rsd >> va >> vpe >> mean >> level1 >> level2 >> level3 >> covariate) {
    EXPECT_NEAR(level1 + level2 + level3, 0.0, 2e-4) << "sample " << sample;
    // Solutions.txt positions 1 .. 4 are the mean, level 1, level 2 and the covariate. Level 3 has
    // no position, so sums[2] holds level 2, not level 3.
    sums[0] += mean, sums[1] += level1, sums[2] += level2, sums[3] += covariate;
    ++n;
  }
  // The chain of the golden answers gives 7 sampled rows.
  ASSERT_EQ(n, 7);
  std::istringstream solutions(ReadFile(dir / "Solutions.txt"));
  std::getline(solutions, header);
  for (int position = 1; position <= 4; ++position) {
    std::string kind;
    int at, effect, level, animal;
    double posteriorMean;
    // Each row gives position, kind, effect, level, animal and posterior mean; the rest of the
    // line is skipped.
    solutions >> at >> kind >> effect >> level >> animal >> posteriorMean;
    solutions.ignore(1 << 10, '\n');
    EXPECT_NEAR(posteriorMean, sums[position - 1] / n, 1e-4) << kind << " at " << at;
  }

  std::string data = ReadFile(dir / "data.txt");
  // The text up to the second space, i.e. the first two fields of record 1, becomes "10 4". This
  // puts record 1 at level 4 of an effect with 3 levels.
  data.replace(0, data.find(' ', data.find(' ') + 1), "10 4");  // record 1: level 4 of 3
  WriteFile(dir / "data.txt", data);
  // Results.txt as left by the run above; the refused run must leave it unchanged.
  const std::string before = ReadFile(dir / "Results.txt");
  const ProgramRun refused = RunBinary(dir, Answers(), "--fixed-coding reference");
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.err.find("repgibbs: data.txt: record 1 has level 4 of fixed effect 1, outside 1 .. 3; with "
                             "--fixed-coding reference every level must be one of the effect's"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFile(dir / "Results.txt"), before);
  // The same out-of-range level is accepted under the default effect coding.
  EXPECT_EQ(RunBinary(dir, Answers()).exitStatus, 0);  // effect coding warns and runs
}

// Every case must end with status 2 and a message before Results.txt is created. The copy starts
// without that file, so finding it would mean output began before the refusal.
TEST(OptInOptions, WrongValuesStopBeforeAnyFileIsWritten) {
  const FixtureCopy scratch = GoldenCopy();
  const fs::path& dir = scratch.path;
  const char* cases[] = {"--deviates", "--deviates precise", "--prior VA=0,1", "--prior VA=2,1 --prior VA=3,1",
                         "--prior", "--inbreeding=yes", "--sampler gibbs", "--sampler expanded", "--sampler joint-expanded --prior VA=4,2",
                         "--sampler joint-expanded --prior VPe=4,2",
                         // Priors the draw cannot handle: an infinite scale, a chain stopped at its first sweep.
                         "--prior VA=1e308,1e308", "--prior VE=4,1e200", "--prior VPe=1e-101,1", "--prior VA=1e60,1e60",
                         "--prior VE=inf,1", "--prior VE=4,nan",
                         // Given twice: which was meant cannot be guessed.
                         "--chains=2 --chains=3", "--engine dense --engine=sparse", "--quiet --quiet",
                         "--checkpoint-every 1 --checkpoint-every 2", "--fixed-coding last", "--fixed-coding",
                         "--fixed-coding reference --fixed-coding effect"};
  // All cases reuse one copy. A case that wrote Results.txt would therefore also make every later
  // case fail the last check.
  for (const char* args : cases) {
    const ProgramRun run = RunBinary(dir, Answers(), args);
    EXPECT_EQ(run.exitStatus, 2) << args;
    EXPECT_NE(run.err, "") << args;
    EXPECT_FALSE(fs::exists(dir / "Results.txt")) << args;
  }
}

}  // namespace
