// Runs repgibbs-simulate and checks that its files obey the rules the main
// program relies on: numbering, pedigree shape, counts in answers.txt, every
// level used, and reproducibility from the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "simulate_files.h"

namespace {

// One simulator command line with the counts its output must show. effectLevels holds each fixed
// effect's level count in column order, and nanimdata is the number of animals with records.
// foundersOnly says whether every animal must be without parents.
struct Layout {
  std::string name;
  std::vector<std::string> args;
  std::vector<std::int64_t> effectLevels;
  std::int64_t ncov;
  std::int64_t nped;
  std::int64_t nanimdata;
  bool foundersOnly;
};

// Names a failing instance by its layout name.
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

class SimulatedLayout : public ::testing::TestWithParam<Layout> {};

// Animals whose parents are all listed before them can be ordered; a cycle
// leaves some animal unplaced.
bool PedigreeIsAcyclic(const std::vector<PedigreeLine>& ped, std::int64_t nped) {
  // Indexed by animal number, with slot 0 unused because parent 0 means unknown; ids must lie in
  // 1..nped.
  std::vector<std::int64_t> sire(nped + 1), dam(nped + 1), state(nped + 1, 0);
  for (const auto& p : ped) {
    sire[p.animal] = p.sire;
    dam[p.animal] = p.dam;
  }
  // state: 0 unvisited, 1 on the current path, 2 done. Iterative DFS.
  for (std::int64_t start = 1; start <= nped; ++start) {
    if (state[start]) continue;
    // Each entry holds an animal and which parent to visit next: 0 for the sire, 1 for the dam and
    // 2 once both are done.
    std::vector<std::pair<std::int64_t, int>> stack{{start, 0}};
    state[start] = 1;
    while (!stack.empty()) {
      // nextParent is advanced through this reference before any push_back, which may move the
      // stack's storage.
      auto& [animal, nextParent] = stack.back();
      if (nextParent == 2) {
        state[animal] = 2;
        stack.pop_back();
        continue;
      }
      const std::int64_t parent = nextParent++ == 0 ? sire[animal] : dam[animal];
      if (parent == 0 || state[parent] == 2) continue;
      // A parent still on the current path closes a cycle. If 1's sire is 2 and 2's sire is 1,
      // starting at 1 pushes 2, which then finds 1 still in state 1.
      if (state[parent] == 1) return false;
      state[parent] = 1;
      stack.push_back({parent, 0});
    }
  }
  return true;
}

TEST_P(SimulatedLayout, FilesObeyNumberingAndCountRules) {
  const Layout& layout = GetParam();
  TempDir dir("layout");
  std::vector<std::string> args = layout.args;
  args.insert(args.end(), {"--out", dir.path.string()});
  // stderr is captured so that a failed run prints the simulator's message.
  const ProgramRun run = RunSimulator(args, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;

  const auto ped = ReadPedigreeLines(dir.path / "pedi.txt");
  // The number of effects tells the reader how many level columns follow the animal.
  const auto data = ReadDataLines(dir.path / "data.txt", layout.effectLevels.size());
  const auto answers = ReadAnswers(dir.path / "answers.txt");

  // Pedigree: each animal 1..nped exactly once, both parents or none,
  // parents in range and no animal its own ancestor.
  ASSERT_EQ(static_cast<std::int64_t>(ped.size()), layout.nped);
  // Counts each id. With ped.size() equal to nped, all nped ids counted exactly once means none is
  // missing or repeated.
  std::vector<int> seen(layout.nped + 1, 0);
  std::int64_t withParents = 0;
  for (const auto& p : ped) {
    ASSERT_GE(p.animal, 1);
    ASSERT_LE(p.animal, layout.nped);
    ++seen[p.animal];
    // The simulator writes either both parents or neither.
    EXPECT_EQ(p.sire == 0, p.dam == 0) << "animal " << p.animal << " has one known parent";
    for (std::int64_t parent : {p.sire, p.dam}) {
      EXPECT_GE(parent, 0);
      EXPECT_LE(parent, layout.nped);
      EXPECT_NE(parent, p.animal);
    }
    if (p.sire != 0) {
      EXPECT_NE(p.sire, p.dam);
      ++withParents;
    }
  }
  EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), layout.nped);
  EXPECT_TRUE(PedigreeIsAcyclic(ped, layout.nped));
  // Founder-only layouts must have no animal with parents, and the others at least one, so the
  // generations did take effect.
  if (layout.foundersOnly)
    EXPECT_EQ(withParents, 0);
  else
    EXPECT_GT(withParents, 0);

  // Data: the animals with records are exactly 1..nanimdata; every level of
  // every effect is used and in range; covariates vary.
  std::set<std::int64_t> recorded;
  // One set of seen levels per fixed effect, in column order.
  std::vector<std::set<std::int64_t>> levelsUsed(layout.effectLevels.size());
  // Sentinels that any real covariate value replaces on its first record.
  std::vector<double> covMin(layout.ncov, 1e300), covMax(layout.ncov, -1e300);
  for (const auto& d : data) {
    recorded.insert(d.animal);
    ASSERT_EQ(static_cast<std::int64_t>(d.covariates.size()), layout.ncov);
    for (std::size_t j = 0; j < d.levels.size(); ++j) {
      EXPECT_GE(d.levels[j], 1);
      EXPECT_LE(d.levels[j], layout.effectLevels[j]);
      levelsUsed[j].insert(d.levels[j]);
    }
    for (std::int64_t k = 0; k < layout.ncov; ++k) {
      covMin[k] = std::min(covMin[k], d.covariates[k]);
      covMax[k] = std::max(covMax[k], d.covariates[k]);
    }
  }
  // A set of nanimdata ids whose smallest is 1 and largest is nanimdata must be exactly
  // 1..nanimdata.
  ASSERT_EQ(static_cast<std::int64_t>(recorded.size()), layout.nanimdata);
  EXPECT_EQ(*recorded.begin(), 1);
  EXPECT_EQ(*recorded.rbegin(), layout.nanimdata);
  // Every level of each effect must appear in at least one record.
  for (std::size_t j = 0; j < levelsUsed.size(); ++j)
    EXPECT_EQ(static_cast<std::int64_t>(levelsUsed[j].size()), layout.effectLevels[j]) << "effect " << j + 1;
  // A covariate that is constant over all records fails this check.
  for (std::int64_t k = 0; k < layout.ncov; ++k) EXPECT_LT(covMin[k], covMax[k]);

  // answers.txt: ndata, nped, nanimdata, nfix, levels..., ncov agree with the files.
  std::vector<std::int64_t> expectedHead{static_cast<std::int64_t>(data.size()), layout.nped, layout.nanimdata,
                                         static_cast<std::int64_t>(layout.effectLevels.size())};
  // For TwoEffectsRecordRange this head is ndata, 300, 180, 2, 8, 2, 1.
  expectedHead.insert(expectedHead.end(), layout.effectLevels.begin(), layout.effectLevels.end());
  expectedHead.push_back(layout.ncov);
  ASSERT_GE(answers.size(), expectedHead.size());
  // Only the head is compared. The lines after it answer the seed and chain questions, which
  // SimulatedAnswers checks.
  EXPECT_EQ(std::vector<std::int64_t>(answers.begin(), answers.begin() + expectedHead.size()), expectedHead);

  // Only the four files are left behind (no partial files).
  std::set<std::string> names;
  // RunSimulator has already removed its stderr log, so any extra name found here came from the
  // simulator.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"answers.txt", "data.txt", "pedi.txt", "truth.txt"}));
}

// In these cases nanimdata is animals times --with-records kept whole: 300 × 0.6 = 180, 200 × 2/3
// = 133.3 gives 133, and 4 × 0.75 = 3. Layouts without --covariates expect one covariate.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SimulatedLayout,
    ::testing::Values(
        // Example-like: several generations, a range of records, two effects.
        Layout{"TwoEffectsRecordRange",
               {"--animals", "300", "--generations", "5", "--with-records", "0.6", "--records", "2..5", "--effects",
                "8,2", "--covariates", "1", "--seed", "11"},
               {8, 2},
               1,
               300,
               180,
               false},
        // No fixed effect, no covariate, everybody a founder with one record.
        Layout{"FoundersOnlyNoEffects",
               {"--animals", "40", "--generations", "1", "--with-records", "1", "--records", "1", "--effects", "",
                "--covariates", "0", "--seed", "12"},
               {},
               0,
               40,
               40,
               true},
        // More levels than most records get, so placing every level matters;
        // pedigree written in birth order; several covariates.
        Layout{"ManyLevelsBirthOrder",
               {"--animals", "200", "--generations", "8", "--with-records", "2/3", "--records", "1", "--effects",
                "120,3", "--covariates", "3", "--pedigree-order", "generation", "--seed", "13"},
               {120, 3},
               3,
               200,
               133,
               false},
        // A herd book's shape: herd-year-seasons and parities before the
        // uniform effects of --effects.
        Layout{"HerdYearSeasonsAndParities",
               {"--animals", "300", "--generations", "4", "--with-records", "2/3", "--records", "2..5",
                "--herd-year-seasons", "60", "--parities", "3", "--effects", "5", "--seed", "15"},
               {60, 3, 5},
               1,
               300,
               200,
               false},
        // Small pedigree at the program's minimum sizes.
        Layout{"MinimumSizes",
               {"--animals", "4", "--generations", "2", "--with-records", "0.75", "--records", "1", "--effects", "3",
                "--seed", "14"},
               {3},
               1,
               4,
               3,
               false}),
    [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

// Records of an animal in consecutive herd-year-seasons, parity = record
// number capped; only the few records that place an unused level differ.
TEST(SimulatorLevelPatterns, HerdYearSeasonsFollowAnAnimalsRecordsAndParityCountsThem) {
  TempDir dir("patterns");
  const ProgramRun run =
      RunSimulator({"--animals", "400", "--with-records", "1", "--records", "4", "--herd-year-seasons", "50",
                    "--parities", "6", "--effects", "", "--seed", "3", "--out", dir.path.string()},
                   dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  // With --effects empty there are two level columns, herd-year-season and then parity. 400
  // animals with 4 records each give 1600 rows.
  const auto data = ReadDataLines(dir.path / "data.txt", 2);
  ASSERT_EQ(data.size(), 1600u);
  int hysBreaks = 0, parityMisses = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Relies on each animal's 4 records being consecutive, so row i is record i % 4 + 1 of its
    // animal.
    const std::int64_t k = std::int64_t(i % 4) + 1;
    if (data[i].levels[1] != std::min<std::int64_t>(k, 6)) ++parityMisses;
    // Seasons wrap after 50, so a record in season 50 expects its successor in season 1.
    if (k > 1 && data[i].levels[0] != data[i - 1].levels[0] % 50 + 1) ++hysBreaks;
  }
  EXPECT_LE(parityMisses, 6);  // parities 5 and 6 are placed once each
  // At most 100 of the 1200 within-animal steps may break the sequence, two per season level.
  EXPECT_LE(hysBreaks, 2 * 50);
}

// A random effect's levels are N(0, V), recorded in truth.txt with V; the
// other effects keep their values.
TEST(SimulatorRandomEffect, LevelsAreDrawnWithTheirVarianceAndRecorded) {
  // Same seed and layout twice, with the second run making effect 1 random with variance 9, so the
  // values of effect 2 can be compared between the runs.
  TempDir fixed("random-a"), random("random-b");
  const std::vector<std::string> common{"--animals", "900", "--with-records", "1", "--records", "4",
                                        "--effects", "400,5", "--seed", "8"};
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--out", fixed.path.string()});
  ASSERT_EQ(RunSimulator(args, fixed.path).exitCode, 0);
  args = common;
  args.insert(args.end(), {"--random-effect", "1=9", "--out", random.path.string()});
  const ProgramRun run = RunSimulator(args, random.path);
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  double sum = 0.0, squares = 0.0;
  int levels = 0, vef = 0;
  std::vector<std::string> fixedLevels, otherLevels;
  // In truth.txt rows, word 0 is the kind, word 1 the effect and word 4 the value.
  for (const auto& row : ReadRows(random.path / "truth.txt")) {
    if (row[0] == "Vef") {
      ++vef;
      EXPECT_EQ(row[1], "1");
      EXPECT_EQ(std::stod(row[4]), 9.0);
    }
    if (row[0] == "random") {
      EXPECT_EQ(row[1], "1");
      sum += std::stod(row[4]);
      squares += std::stod(row[4]) * std::stod(row[4]);
      ++levels;
    }
    // In the random run only effect 2 keeps the kind level, because effect 1 is written as random.
    if (row[0] == "level") otherLevels.push_back(row[4]);
  }
  for (const auto& row : ReadRows(fixed.path / "truth.txt"))
    if (row[0] == "level" && row[1] == "2") fixedLevels.push_back(row[4]);
  EXPECT_EQ(vef, 1);
  ASSERT_EQ(levels, 400);
  EXPECT_NE(sum, 0.0);  // not centred
  // 400 draws from N(0, 9) should give a mean square within 25% of 9.
  EXPECT_NEAR(squares / levels, 9.0, 9.0 * 0.25);
  // Effect 2's values must be identical with and without the random effect.
  EXPECT_EQ(otherLevels, fixedLevels);
}

TEST(SimulatorSeed, SameSeedGivesIdenticalFilesAndAnotherSeedDoesNot) {
  // No --answer-seed or --chain is given, and --with-records is left at its default.
  TempDir first("seed-a"), second("seed-b"), other("seed-c");
  const std::vector<std::string> common{"--animals", "500", "--generations", "4", "--records", "2..4",
                                        "--effects", "6,2", "--covariates",  "2"};
  // An ASSERT inside this lambda returns only from the lambda, so a failed run still lets the
  // comparisons below report.
  auto runWith = [&](const TempDir& dir, const std::string& seed) {
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--seed", seed, "--out", dir.path.string()});
    const ProgramRun run = RunSimulator(args, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  };
  runWith(first, "77");
  runWith(second, "77");
  runWith(other, "78");
  for (const char* name : {"data.txt", "pedi.txt", "answers.txt", "truth.txt"}) {
    EXPECT_EQ(ReadFile(first.path / name), ReadFile(second.path / name)) << name;
  }
  // Only the data and the pedigree must differ under another seed; answers.txt holds counts that
  // can coincide.
  EXPECT_NE(ReadFile(first.path / "data.txt"), ReadFile(other.path / "data.txt"));
  EXPECT_NE(ReadFile(first.path / "pedi.txt"), ReadFile(other.path / "pedi.txt"));
}

struct AnswersCase {
  std::string name;
  std::vector<std::string> args;
  std::string expected;  // the whole answers.txt
};

void PrintTo(const AnswersCase& c, std::ostream* os) { *os << c.name; }

class SimulatedAnswers : public ::testing::TestWithParam<AnswersCase> {};

TEST_P(SimulatedAnswers, SeedAndChainQuestionsAreAnswered) {
  // 10 animals, half of them with 3 records each, give the head 15, 10, 5, 2, 4, 2, 1 shared by
  // every case; ncov 1 is the default.
  TempDir dir("answers");
  std::vector<std::string> args{"--animals", "10", "--generations", "2",  "--with-records", "0.5",
                                "--records", "3",  "--effects",     "4,2"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  args.insert(args.end(), {"--out", dir.path.string()});
  const ProgramRun run = RunSimulator(args, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  EXPECT_EQ(ReadFile(dir.path / "answers.txt"), GetParam().expected);
}

// After the head, a default answer is 2 and a given one is 1 followed by its values: the seed, or
// the length, burn-in and lag. A blank line ends the file, and --default-chain given after --chain
// brings back the 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimulatedAnswers,
    ::testing::Values(AnswersCase{"DefaultSeedDefaultChain", {}, "15\n10\n5\n2\n4\n2\n1\n2\n2\n\n"},
                      AnswersCase{"GivenSeedGivenChain",
                                  {"--answer-seed", "2147483646", "--chain", "2000,500,10"},
                                  "15\n10\n5\n2\n4\n2\n1\n1\n2147483646\n1\n2000\n500\n10\n\n"},
                      AnswersCase{"LastChainOptionWins",
                                  {"--chain", "2000,500,10", "--default-chain", "--answer-seed", "5"},
                                  "15\n10\n5\n2\n4\n2\n1\n1\n5\n2\n\n"}),
    [](const ::testing::TestParamInfo<AnswersCase>& info) { return info.param.name; });

TEST(SimulatorErrors, RejectedCommandLineNamesTheOptionAndWritesNothing) {
  TempDir dir("errors");
  const std::filesystem::path out = dir.path / "out";
  // An inverted --records range must be refused before the output directory is created.
  const ProgramRun run = RunSimulator({"--animals", "100", "--records", "5..2", "--out", out.string()}, dir.path);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.errorOutput.find("--records"), std::string::npos) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("5..2"), std::string::npos) << run.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(SimulatorErrors, UnwritableOutputLeavesNoFiles) {
  TempDir dir("blocked");
  // A plain file where --out names a directory makes writing fail. The exit code is 1, unlike the
  // 2 that refused options give in the traits tests, and the message must name the path.
  const std::filesystem::path blocker = dir.path / "not-a-dir";
  { std::ofstream(blocker) << "x"; }
  const ProgramRun run = RunSimulator({"--animals", "50", "--out", blocker.string()}, dir.path);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errorOutput.find(blocker.string()), std::string::npos) << run.errorOutput;
}

// The bundled example is generated by the command in its README; running it
// again must give the committed files, or the example is stale.
TEST(BundledExample, RegeneratesFromItsDocumentedCommand) {
  TempDir dir("bundled");
  // The arguments must match the example's documented command; any change to the simulator's draws
  // changes the bundled files as well.
  const ProgramRun run = RunSimulator(
      {"--animals", "400",   "--generations",  "5",  "--with-records", "0.625",    "--records",       "2..5",
       "--effects", "8,2",   "--covariates",   "1",  "--va",           "2.0",      "--vpe",           "1.0",
       "--ve",      "1.5",   "--mean",         "50", "--seed",         "20240611", "--default-chain", "--answer-seed",
       "105",       "--out", dir.path.string()},
      dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  // The example's directory is supplied by this macro.
  const std::filesystem::path bundled = REPGIBBS_SIMULATED_EXAMPLE;
  for (const char* name : {"data.txt", "pedi.txt", "answers.txt", "truth.txt"})
    EXPECT_EQ(ReadFile(dir.path / name), ReadFile(bundled / name)) << name;
}

}  // namespace
