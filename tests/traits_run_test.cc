// Whole runs with several traits (--traits T): both engines give the same
// chain to the last bit, one trait under the option samples the posterior
// of the single-trait run, the files say what they hold, and wrong inputs
// and option combinations are refused with a message that says why.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "formats/results_layout.h"
#include "tests/test_support.h"

namespace {

using testing_support::FixturePath;
using testing_support::ReadFile;
using testing_support::RunBinary;
using testing_support::WriteFile;

// Outputs of one run gathered for comparison. `status` stays -1 only if RunProgram is never
// reached, and the chain-2 strings and `record` stay empty when their files are not written.
struct TraitRun {
  int status = -1;
  std::string results, solutions, console, err;
  std::string results2, solutions2;  // chain 2's, with --chains 2
  std::string record;                // run.json
};

// A run in this process in a scratch folder holding `data`, `pedigree` and
// the console `answers`.
TraitRun RunWith(const RunOptions& given, const std::string& data, const std::string& pedigree,
                 const std::string& answers) {
  // Every run gets its own folder, so runs compared against each other cannot read each other's
  // files.
  const TempDir scratch("traits");
  WriteFile(scratch.path / "data.txt", data);
  WriteFile(scratch.path / "pedi.txt", pedigree);
  // The caller's options are copied so that a case can be reused, and the folder and quiet output
  // are forced on every run whatever the caller set.
  RunOptions options = given;
  options.directory = scratch.path.string();
  options.quiet = true;
  std::istringstream console(answers);
  std::ostringstream out, err;
  TraitRun run;
  // The console answers are fed through the input stream as if typed. Output and error text are
  // captured so that tests can compare them byte for byte.
  run.status = RunProgram(console, out, err, options);
  // Results and Solutions are read even when the run fails; tests of failing runs look only at
  // `status` and `err`.
  run.results = ReadFile(scratch.path / "Results.txt");
  run.solutions = ReadFile(scratch.path / "Solutions.txt");
  // Chain-2 files only appear with --chains 2. Without them `results2` and `solutions2` stay
  // empty, which the chains test relies on.
  if (std::filesystem::exists(scratch.path / "Results.chain2.txt")) {
    run.results2 = ReadFile(scratch.path / "Results.chain2.txt");
    run.solutions2 = ReadFile(scratch.path / "Solutions.chain2.txt");
  }
  if (std::filesystem::exists(scratch.path / "run.json")) run.record = ReadFile(scratch.path / "run.json");
  run.console = out.str();
  run.err = err.str();
  return run;
}

std::string Fixture(const std::string& file) { return ReadFile(FixturePath("two_traits/" + file)); }

// The trait count is forced to 2 over anything the caller set, and the two_traits fixture supplies
// data, pedigree and answers.
TraitRun RunTwoTraits(RunOptions options) {
  options.traits = 2;
  return RunWith(options, Fixture("data.txt"), Fixture("pedi.txt"), Fixture("answers.txt"));
}

TEST(TraitsRun, BothEnginesGiveTheSameFilesForEveryOption) {
  struct Case {
    const char* name;
    // The setter is a captureless lambda, so it converts to a plain function pointer.
    void (*set)(RunOptions&);
  };
  const Case cases[] = {
      {"defaults", [](RunOptions&) {}},
      {"exact deviates, long-period generator",
       [](RunOptions& o) {
         o.deviates = DeviateKind::kExact;
         o.generator = GeneratorKind::kXoshiro256;
         o.stream = 3;
       }},
      {"priors of G0 and R0",
       [](RunOptions& o) {
         // ParseCovariancePrior returns nullopt on success. With 2 traits the form is nu followed
         // by the 3 upper-triangle values. An ASSERT here returns only from the setter, not from
         // the test.
         ASSERT_EQ(ParseCovariancePrior("VA=5,2,0.5,1", 2, o.covariancePriors), std::nullopt);
         ASSERT_EQ(ParseCovariancePrior("R0=4,1,0,1", 2, o.covariancePriors), std::nullopt);
       }},
      {"inbreeding", [](RunOptions& o) { o.inbreeding = true; }},
      {"half-t priors, exact deviates",
       [](RunOptions& o) {
         o.deviates = DeviateKind::kExact;
         for (const char* text : {"VE=half-t", "VA=half-t", "VPe=half-t"})
           ASSERT_EQ(ParseCovariancePrior(text, 2, o.covariancePriors), std::nullopt);
       }},
  };
  for (const Case& c : cases) {
    RunOptions sparse, dense;
    // The same setter goes to both option sets, and the engine is changed afterwards, so a setter
    // can never make the two runs differ in anything but the engine.
    c.set(sparse);
    c.set(dense);
    dense.engine = EngineKind::kDense;
    const TraitRun a = RunTwoTraits(sparse);
    const TraitRun b = RunTwoTraits(dense);
    ASSERT_EQ(a.status, 0) << c.name << ": " << a.err;
    ASSERT_EQ(b.status, 0) << c.name << ": " << b.err;
    EXPECT_EQ(a.results, b.results) << c.name;
    EXPECT_EQ(a.solutions, b.solutions) << c.name;
    EXPECT_EQ(a.console, b.console) << c.name;
    // 150 saved samples, each row the three upper triangles (9 values) and
    // two report vectors of 1 + 4 + 1 values.
    const ResultsTable table = ParseResultsText(a.results, "Results.txt");
    ASSERT_EQ(table.rowLines.size(), 150u) << c.name;
    // ITER is not among the parsed column names. That gives 3 matrices × 3 triangle values = 9,
    // plus MEAN, 4 levels and 1 covariate for each trait = 12, for 21 in all.
    ASSERT_EQ(table.columnNames.size(), 9u + 2u * 6u) << c.name;
  }
}

TEST(TraitsRun, SeveralChainsStartApartAndChainOneIsTheSingleChain) {
  // The single-chain run with default options is the reference that chain 1 of a two-chain run
  // must reproduce exactly.
  const TraitRun single = RunTwoTraits({});
  RunOptions sparse, dense;
  sparse.chains = dense.chains = 2;
  dense.engine = EngineKind::kDense;
  const TraitRun a = RunTwoTraits(sparse), b = RunTwoTraits(dense);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.results, single.results);
  EXPECT_EQ(a.solutions, single.solutions);
  EXPECT_EQ(a.console, single.console);
  ASSERT_FALSE(a.results2.empty());
  // Chain 2 must start apart, so its file differs from chain 1's while still agreeing across the
  // two engines.
  EXPECT_NE(a.results2, a.results);
  EXPECT_EQ(a.results2, b.results2);
  EXPECT_EQ(a.solutions2, b.solutions2);
  // Only the header lines are compared: both chains name the same columns even though their rows
  // differ.
  EXPECT_EQ(a.results2.substr(0, a.results2.find('\n')), a.results.substr(0, a.results.find('\n')));
}

TEST(TraitsRun, FilesNameEveryColumnOfEveryTrait) {
  const TraitRun run = RunTwoTraits({});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string header = run.results.substr(0, run.results.find('\n'));
  // The header is ITER followed by right-aligned names in fixed-width fields; covariances are
  // named by both trait numbers, other columns by a trait suffix.
  EXPECT_EQ(header,
            "    ITER        VE_1      CE_1_2        VE_2        VA_1      CA_1_2        VA_2       VPe_1     CPe_1_2"
            "       VPe_2      MEAN_1   ef1lev1_1   ef1lev2_1   ef1lev3_1   ef1lev4_1      cov1_1      MEAN_2"
            "   ef1lev1_2   ef1lev2_2   ef1lev3_2   ef1lev4_2      cov1_2");
  const ResultsTable table = ParseResultsText(run.results, "Results.txt");
  EXPECT_EQ(table.columnNames.front(), "VE_1");
  EXPECT_EQ(table.columnNames.back(), "cov1_2");
  // Each effect's last level is minus the sum of its others, trait by trait.
  for (const char* t : {"_1", "_2"}) {
    // A copy of the column whose name is `name` plus the trait suffix. A missing name records a
    // failure and yields an empty vector.
    const auto column = [&](const std::string& name) {
      for (std::size_t j = 0; j < table.columnNames.size(); ++j)
        if (table.columnNames[j] == name + t) return table.columns[j];
      ADD_FAILURE() << "no column " << name << t;
      return std::vector<double>{};
    };
    const auto l1 = column("ef1lev1"), l2 = column("ef1lev2"), l3 = column("ef1lev3"), l4 = column("ef1lev4");
    // The 2e-4 tolerance absorbs the rounding of the printed values, since the check works on the
    // text written to Results.txt.
    for (std::size_t r = 0; r < l4.size(); ++r) EXPECT_NEAR(l4[r], -(l1[r] + l2[r] + l3[r]), 2e-4);
  }
  EXPECT_EQ(run.solutions.substr(0, run.solutions.find('\n')),
            "position kind effect level animal mean_1 sd_1 reliability_1 mean_2 sd_2 reliability_2");
  // One row per position (1 + 3 + 1 fixed, 150 additive, 100 permanent).
  EXPECT_EQ(std::count(run.solutions.begin(), run.solutions.end(), '\n'), 1 + 5 + 150 + 100);
  EXPECT_NE(run.console.find(" CA_1_2   = "), std::string::npos) << run.console;
  EXPECT_NE(run.console.find(" Saved chain length =          150"), std::string::npos) << run.console;
  EXPECT_EQ(run.err, "");
}

// Batch means of a column of draws and the standard error of their mean.
struct Estimate {
  double mean = 0.0, se = 0.0;
};
// Draws are split into `batches` consecutive blocks of size draws.size() / batches, and any
// remainder at the end is dropped (1005 draws in 20 batches gives blocks of 50, ignoring the last
// 5). `batches` must be at least 2 and no larger than the number of draws, or the divisions fail.
Estimate BatchMean(const std::vector<double>& draws, int batches) {
  const std::size_t size = draws.size() / std::size_t(batches);
  std::vector<double> means;
  for (int b = 0; b < batches; ++b) {
    double s = 0.0;
    for (std::size_t i = 0; i < size; ++i) s += draws[std::size_t(b) * size + i];
    means.push_back(s / double(size));
  }
  Estimate e;
  for (double m : means) e.mean += m / batches;
  double v = 0.0;
  // This is the sample variance of the batch means. The standard error of their average divides it
  // by the number of batches before the square root.
  for (double m : means) v += (m - e.mean) * (m - e.mean) / (batches - 1);
  e.se = std::sqrt(v / batches);
  return e;
}

TEST(TraitsRun, OneTraitUnderTheOptionHasTheSingleTraitPosterior) {
  // The bundled example (400 animals, 861 records): 40 000 sweeps each way (2 000 burn-in, lag 2),
  // on separate streams of the long-period generator with exact deviates.
  const std::filesystem::path example = FixturePath("../../examples/simulated");
  const std::string data = ReadFile(example / "data.txt"), pedigree = ReadFile(example / "pedi.txt");
  const std::string answers = "861\n400\n250\n2\n8\n2\n1\n1\n105\n1\n40000\n2000\n2\n\n";
  RunOptions single, multi;
  for (RunOptions* o : {&single, &multi}) {
    o->generator = GeneratorKind::kXoshiro256;
    o->deviates = DeviateKind::kExact;
  }
  // One trait under --traits sends the single-trait data through the several-trait path. Stream 1
  // gives it draws independent of the single run, so agreement is statistical, not bitwise.
  multi.traits = 1;
  multi.stream = 1;
  const TraitRun a = RunWith(single, data, pedigree, answers);
  const TraitRun b = RunWith(multi, data, pedigree, answers);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  const ResultsTable ta = ParseResultsText(a.results, "single"), tb = ParseResultsText(b.results, "multi");
  const auto column = [](const ResultsTable& t, const std::string& name) {
    for (std::size_t j = 0; j < t.columnNames.size(); ++j)
      if (t.columnNames[j] == name) return t.columns[j];
    ADD_FAILURE() << "no column " << name;
    return std::vector<double>{};
  };
  // Each pair maps a single-trait column name to its name under --traits, which carries the _1
  // suffix.
  for (const auto& names : {std::pair{"VE", "VE_1"}, std::pair{"VA", "VA_1"}, std::pair{"VPe", "VPe_1"},
                            std::pair{"MEAN", "MEAN_1"}}) {
    // A plain variable, not a structured binding: a lambda may capture it
    // in every compiler the build supports.
    const char* const one = names.first;
    const char* const several = names.second;
    // The first two moments: the posterior mean and, with it, the spread.
    const auto compare = [&](const std::vector<double>& a, const std::vector<double>& b, const char* what) {
      const Estimate x = BatchMean(a, 20), y = BatchMean(b, 20);
      // The tolerance is four combined standard errors. For example, errors of 0.03 and 0.04
      // combine through hypot to 0.05, allowing a gap of 0.2.
      EXPECT_NEAR(x.mean, y.mean, 4.0 * std::hypot(x.se, y.se))
          << one << what << ": " << x.mean << " +- " << x.se << " against " << y.mean << " +- " << y.se;
    };
    const std::vector<double> fromSingle = column(ta, one), fromMulti = column(tb, several);
    std::vector<double> squaresSingle, squaresMulti;
    // Comparing the means of the squares checks the second moment, so a posterior with the right
    // mean but the wrong spread still fails.
    for (double v : fromSingle) squaresSingle.push_back(v * v);
    for (double v : fromMulti) squaresMulti.push_back(v * v);
    compare(fromSingle, fromMulti, "");
    compare(squaresSingle, squaresMulti, " squared");
  }
}

TEST(TraitsRun, WrongInputsStopTheRunNamingThePlace) {
  struct Case {
    const char* name;
    std::string data;
    const char* expected;
  };
  std::string data = Fixture("data.txt");
  // Record 1: both observations missing.
  std::string allMissing = data;
  const std::size_t lineEnd = allMissing.find('\n');
  // Only the text before the first newline is replaced, so the record keeps its five fields with
  // both observations set to -9999, the missing value.
  allMissing.replace(0, lineEnd, "1 4 29.8413 -9999 -9999");
  // Trait 2 observed in two records at most: the others have trait 1 only.
  std::string rarelyObserved;
  std::istringstream in(data);
  int k = 0;
  for (std::string line; std::getline(in, line); ++k) {
    // This is the position of the second-to-last space, so substr keeps every field before the two
    // observations. For example, "1 4 29.8413 12.3 45.6" becomes "1 4 29.8413 50 -9999". The first
    // two lines (k = 0 and 1) are kept whole.
    const std::size_t traits = line.rfind(' ', line.rfind(' ') - 1);
    rarelyObserved += (k < 2 ? line : line.substr(0, traits) + " 50 -9999") + "\n";
  }
  const Case cases[] = {
      {"all observations missing", allMissing, "data.txt:1: record 1: every one of its 2 observations is the missing"},
      {"a trait nearly never observed", rarelyObserved, "trait 2 is observed in "},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.traits = 2;
    const TraitRun run = RunWith(options, c.data, Fixture("pedi.txt"), Fixture("answers.txt"));
    // Bad input stops a run with status 1, unlike option errors, which exit with 2.
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.name << ": " << run.err;
  }
}

TEST(TraitsRun, TheDefaultPriorIsFlatAndTheWeakOneNeedsFewerAnimals) {
  RunOptions flat, weak;
  for (const char* text : {"VE=flat", "VA=flat", "VPe=flat"})
    ASSERT_EQ(ParseCovariancePrior(text, 2, flat.covariancePriors), std::nullopt);
  for (const char* text : {"VE=weak", "VA=weak", "VPe=weak"})
    ASSERT_EQ(ParseCovariancePrior(text, 2, weak.covariancePriors), std::nullopt);
  const TraitRun byDefault = RunTwoTraits({}), flatRun = RunTwoTraits(flat), weakRun = RunTwoTraits(weak);
  ASSERT_EQ(byDefault.status, 0) << byDefault.err;
  ASSERT_EQ(flatRun.status, 0) << flatRun.err;
  ASSERT_EQ(weakRun.status, 0) << weakRun.err;
  // Naming the flat prior explicitly must give the default run byte for byte, which shows that the
  // default is flat.
  EXPECT_EQ(flatRun.results, byDefault.results);
  EXPECT_NE(weakRun.results, byDefault.results);
  // run.json writes null when no prior was given, and otherwise the priors in the order and form
  // the option used.
  EXPECT_NE(byDefault.record.find("\"priors\": null"), std::string::npos) << byDefault.record;
  EXPECT_NE(weakRun.record.find("\"priors\": \"VE=weak VA=weak VPe=weak\""), std::string::npos) << weakRun.record;
  RunOptions halfT;
  ASSERT_EQ(ParseCovariancePrior("VA=half-t", 2, halfT.covariancePriors), std::nullopt);
  const TraitRun halfTRun = RunTwoTraits(halfT);
  ASSERT_EQ(halfTRun.status, 0) << halfTRun.err;
  EXPECT_NE(halfTRun.results, byDefault.results);
  EXPECT_NE(halfTRun.record.find("\"priors\": \"VA=half-t\""), std::string::npos) << halfTRun.record;
  // The first 8 records: 4 animals with data, too few for the flat prior of
  // P0 (2T + 1 = 5), enough for the weak one.
  std::string data = Fixture("data.txt");
  std::size_t end = 0;
  // Each pass moves `end` past one more newline, so after eight passes `data` holds exactly the
  // first 8 lines.
  for (int k = 0; k < 8; ++k) end = data.find('\n', end) + 1;
  data.resize(end);
  const std::string answers = "8\n150\n4\n1\n4\n1\n2\n1\n400\n100\n2\n\n";
  RunOptions flatPe, weakPe;
  // `flatPe` gets no prior, so its VPe prior is the flat default that the refusal message names.
  flatPe.traits = weakPe.traits = 2;
  ASSERT_EQ(ParseCovariancePrior("VPe=weak", 2, weakPe.covariancePriors), std::nullopt);
  const TraitRun refused = RunWith(flatPe, data, Fixture("pedi.txt"), answers);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("with 2 traits and the prior VPe=flat the model needs at least 5 animals with data (the "
                             "draw of the covariance matrix is not defined with fewer); it has 4"),
            std::string::npos)
      << refused.err;
  const TraitRun small = RunWith(weakPe, data, Fixture("pedi.txt"), answers);
  EXPECT_EQ(small.status, 0) << small.err;
}

// The scratch folder holds no data and the program gets no standard input, so each refusal can
// only come from checking the arguments. Exit status 2 marks these.
TEST(TraitsRun, OptionsThatDoNotApplyAreRefusedBeforeAnythingIsRead) {
  struct Case {
    const char* args;
    const char* expected;
  };
  const Case cases[] = {
      {"--traits 2 --sampler joint", "with --traits the sampler is single-site"},
      {"--traits 2 --fixed-coding reference", "--fixed-coding reference applies to one trait only"},
      {"--missing=-1", "--missing gives the missing observation of several traits; give --traits T too"},
      {"--prior VA=4,1,0,1", "--prior takes NAME=nu,S2"},
      {"--traits 2 --prior VA=4,1", "the 3 values of the upper triangle"},
      {"--traits 2 --prior G0=4,1,2,1", "is not positive definite"},
      {"--prior VA=flat", "--prior takes NAME=nu,S2"},
      {"--traits 11", "a whole number of traits from 1 to 10"},
  };
  const TempDir scratch("traits-options");
  for (const Case& c : cases) {
    const testing_support::ProgramRun run = RunBinary(scratch.path, "", c.args);
    EXPECT_EQ(run.exitStatus, 2) << c.args;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.args << ": " << run.err;
  }
}

}  // namespace
