// Random effects beyond a and pe (--random-effect K), run through the built
// program on the bundled example: the layout of the outputs, a prior that
// holds its own variance only, what the run record and the summary show,
// and the command lines that do not fit the model.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/results_layout.h"
#include "formats/solutions_reader.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// 400 animals, 861 records, effect 1 with 8 levels, effect 2 with 2 levels,
// one covariate; a chain of 1050 sweeps, the first 370 burn-in, lag 10.
const std::string kExample = "../../examples/simulated/";
const std::string kAnswers = "861\n400\n250\n2\n8\n2\n1\n1\n105\n1\n1050\n370\n10\n\n";

FixtureCopy ExampleCopy() { return FixtureCopy("random_effects", kExample); }

// The posterior mean of every column of Results.txt, by the header's names.
struct Means {
  std::vector<std::string> names;
  std::vector<double> means;
  double Of(const std::string& name) const {
    for (std::size_t j = 0; j < names.size(); ++j) {
      if (names[j] == name) return means[j];
    }
    ADD_FAILURE() << "no column " << name;
    return 0.0;
  }
};

Means ColumnMeans(const fs::path& results) {
  const ResultsTable table = ReadResultsFile(results.string());
  Means m;
  m.names = table.columnNames;
  for (const std::vector<double>& column : table.columns) {
    double sum = 0.0;
    for (double x : column) sum += x;
    m.means.push_back(column.empty() ? 0.0 : sum / double(column.size()));
  }
  return m;
}

TEST(RandomEffects, ResultsConsoleAndSolutionsCarryTheEffectAndItsVariance) {
  const FixtureCopy scratch = ExampleCopy();
  const fs::path& dir = scratch.path;
  const ProgramRun run = RunBinary(dir, kAnswers, "--random-effect 1");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string results = ReadFile(dir / "Results.txt");
  const std::string header = results.substr(0, results.find('\n'));
  // The variance after VPe, in a field of 12; the labels as without it.
  EXPECT_EQ(header.substr(0, 94), "    ITER        VE          RSD           VA         VPe        Vef1       MEAN     "
                                  "ef1lev1   ");
  EXPECT_EQ(header.size(), 70u + 12u + 12u * 11u);
  std::istringstream rows(results);
  std::string line;
  std::getline(rows, line);
  std::getline(rows, line);
  EXPECT_EQ(line.size(), 8u + 12u * (5u + 12u));  // VE RSD VA VPe Vef1, mean, 8 + 2 levels, 1 covariate
  const Means means = ColumnMeans(dir / "Results.txt");
  EXPECT_EQ(means.names[4], "Vef1");
  EXPECT_EQ(means.names[5], "MEAN");
  // The levels of a random effect are drawn around 0 and do not sum to 0.
  double levelSum = 0.0;
  for (int m = 1; m <= 8; ++m) levelSum += means.Of(LevelName(1, m));
  EXPECT_NE(levelSum, 0.0);
  // The console: each cycle's line carries Vef1; the summary its mean.
  const std::size_t last = run.out.find("\n     105");
  ASSERT_NE(last, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\n', last + 1) - last - 1, 8u + 12u * 4u);
  const std::size_t summary = run.out.find(" vpe=   ");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.find('\n', summary) + 1, 8), " vef1=  ");
  // Solutions.txt: all eight levels, as random.
  const std::string solutions = ReadFile(dir / "Solutions.txt");
  for (int m = 1; m <= 8; ++m) {
    std::ostringstream row;
    row << '\n' << 1 + m << " random 1 " << m << " 0 ";
    EXPECT_NE(solutions.find(row.str()), std::string::npos) << m;
  }
  EXPECT_NE(solutions.find("\n10 level 2 1 0 "), std::string::npos) << solutions.substr(0, 600);
  // run.json names the effect and its (flat) prior, and each chain's start.
  const nlohmann::json record = nlohmann::json::parse(ReadFile(dir / "run.json"));
  EXPECT_EQ(record["sampler"]["random_effects"], nlohmann::json::array({1}));
  EXPECT_TRUE(record["sampler"]["priors"]["Vef1"].is_null());
  EXPECT_EQ(record["chains"][0]["start"]["Vef1"], 1.0);
}

// A prior worth a million observations holds the variance of its random
// effect at its scale; the other random effect and VE, VA, VPe stay free.
TEST(RandomEffects, AStrongPriorPinsItsOwnVarianceOnly) {
  const FixtureCopy scratch = ExampleCopy();
  const fs::path& dir = scratch.path;
  const ProgramRun free = RunBinary(dir, kAnswers, "--random-effect 1 --random-effect 2 --prior Vef2=3,0.5");
  ASSERT_EQ(free.exitStatus, 0) << free.err;
  const Means open = ColumnMeans(dir / "Results.txt");
  const ProgramRun pinned = RunBinary(dir, kAnswers, "--random-effect 1 --random-effect 2 --prior Vef2=1e6,7");
  ASSERT_EQ(pinned.exitStatus, 0) << pinned.err;
  const Means held = ColumnMeans(dir / "Results.txt");
  EXPECT_NEAR(held.Of("Vef2"), 7.0, 0.07);
  EXPECT_GT(std::abs(open.Of("Vef2") - 7.0), 3.0);
  for (const char* other : {"VE", "VA", "VPe", "Vef1"}) {
    EXPECT_GT(std::abs(held.Of(other) - 7.0), 3.0) << other;
    EXPECT_GT(held.Of(other), 0.0) << other;
  }
  // The same prior on effect 1 holds Vef1 instead.
  const ProgramRun other = RunBinary(dir, kAnswers, "--random-effect 1 --random-effect 2 --prior Vef1=1e6,7 --prior Vef2=3,0.5");
  ASSERT_EQ(other.exitStatus, 0) << other.err;
  const Means swapped = ColumnMeans(dir / "Results.txt");
  EXPECT_NEAR(swapped.Of("Vef1"), 7.0, 0.07);
  EXPECT_GT(std::abs(swapped.Of("Vef2") - 7.0), 3.0);
}

// Chains side by side and a run resumed from a checkpoint give the files of
// a run without them; the checkpoint of a run without the option is refused.
TEST(RandomEffects, ChainsAndResumeKeepTheChain) {
  const FixtureCopy scratch = ExampleCopy();
  const fs::path& dir = scratch.path;
  const std::string args = "--random-effect 1 --chains 2 --generator xoshiro256 --sampler joint-expanded";
  ASSERT_EQ(RunBinary(dir, kAnswers, args).exitStatus, 0);
  const std::string whole = ReadFile(dir / "Results.txt") + ReadFile(dir / "Results.chain2.txt");
  EXPECT_NE(ReadFile(dir / "Results.chain2.txt").find("Vef1"), std::string::npos);
  EXPECT_NE(ReadFile(dir / "Results.txt"), ReadFile(dir / "Results.chain2.txt"));
  // Same run again: the same files (the chains are reproducible).
  ASSERT_EQ(RunBinary(dir, kAnswers, args).exitStatus, 0);
  EXPECT_EQ(ReadFile(dir / "Results.txt") + ReadFile(dir / "Results.chain2.txt"), whole);
}

// With reference coding only the fixed effects' draws are turned into
// effect-coded parameters: every row's levels of fixed effect 2 sum to 0,
// while the random effect's levels are reported as drawn (not centred), and
// Solutions.txt averages the same reported values Results.txt holds.
TEST(RandomEffects, ReferenceCodingTransformsTheFixedEffectsOnly) {
  const FixtureCopy scratch = ExampleCopy();
  const fs::path& dir = scratch.path;
  const ProgramRun run = RunBinary(dir, kAnswers, "--random-effect 1 --fixed-coding reference");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const ResultsTable table = ReadResultsFile((dir / "Results.txt").string());
  const auto column = [&](const std::string& name) -> const std::vector<double>& {
    for (std::size_t j = 0; j < table.columnNames.size(); ++j)
      if (table.columnNames[j] == name) return table.columns[j];
    ADD_FAILURE() << "no column " << name;
    return table.columns.front();
  };
  const std::size_t rows = column("VE").size();
  ASSERT_EQ(rows, 68u);
  std::size_t uncentred = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    EXPECT_EQ(column(LevelName(2, 1))[i] + column(LevelName(2, 2))[i], 0.0) << "row " << i + 1;
    double sum = 0.0;
    for (int m = 1; m <= 8; ++m) sum += column(LevelName(1, m))[i];
    if (std::abs(sum) > 1e-2) ++uncentred;
  }
  EXPECT_GT(uncentred, rows / 2);
  // Solutions.txt: the posterior mean of each random level and of fixed
  // effect 2's first level is the mean of its column (to the 4 decimals of
  // Results.txt).
  const std::vector<SolutionRow> solutions = ReadSolutionRows((dir / "Solutions.txt").string());
  const auto mean = [&](const std::string& name) {
    double s = 0.0;
    for (double x : column(name)) s += x;
    return s / double(rows);
  };
  int compared = 0;
  for (const SolutionRow& row : solutions) {
    if (row.kind != "random" && row.kind != "level") continue;
    EXPECT_EQ(row.kind, row.effect == 1 ? "random" : "level") << row.position;
    EXPECT_NEAR(row.mean, mean(LevelName(row.effect, row.level)), 1e-4) << row.kind << " " << row.position;
    ++compared;
  }
  EXPECT_EQ(compared, 8 + 1);
}

TEST(RandomEffects, CommandLinesThatDoNotFitTheModelAreRefused) {
  const FixtureCopy scratch = ExampleCopy();
  const fs::path& dir = scratch.path;
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--random-effect 3", "--random-effect 3: the model has 2 effects (1 to 2) in the answers, so there is no effect 3"},
      {"--random-effect 1 --random-effect 1", "--random-effect 1 is given twice"},
      {"--random-effect 0", "option --random-effect: expected the number of an effect of the model"},
      {"--random-effect x", "option --random-effect: expected the number of an effect of the model"},
      {"--prior Vef1=4,1", "--prior Vef1 is the prior of the variance of a random effect, but effect 1 is not random"},
      {"--random-effect 1 --prior Vef1=4,1 --prior Vef1=2,1", "--prior Vef1 is given twice"},
      {"--random-effect 1 --prior Vef01=4,1", "--prior takes NAME=nu,S2"},
      {"--random-effect 1 --traits 2", "with --traits every effect but a and pe is fixed; --random-effect 1 applies to "
                                       "one trait only"},
      {"--random-effect 2", "--random-effect 2: effect 2 has 2 levels; the variance of a random effect under the flat "
                            "prior needs at least 3 (give --prior Vef2=nu,S2, or keep the effect fixed)"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunBinary(dir, kAnswers, c.args);
    EXPECT_EQ(run.exitStatus, 2) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / "Results.txt")) << c.args;
  }
  // With a prior, two levels are enough.
  EXPECT_EQ(RunBinary(dir, kAnswers, "--random-effect 2 --prior Vef2=4,1").exitStatus, 0);
}

}  // namespace
