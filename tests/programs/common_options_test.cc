// The four programs share their command-line conventions: --help and
// --version in the same form, "--opt value" and "--opt=value", and a missing
// value named with its option (exit status 2).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// status is the exit status, or -1 when the program did not exit normally.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `program args` in `dir` with standard input from `input`.
ProgramRun RunIn(const fs::path& dir, const std::string& program, const std::string& args,
          const std::string& input = "/dev/null") {
  // The command goes through the shell after a cd into dir. Only dir and program are quoted, so
  // args split into words as typed, and an input path such as "answers.txt" resolves inside dir.
  const std::string command = "cd '" + dir.string() + "' && '" + program + "' " + args + " < " + input +
                              " > .out 2> .err";
  const int status = std::system(command.c_str());
  // WIFEXITED and WEXITSTATUS decode what std::system returns on POSIX.
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(dir / ".out"), ReadAll(dir / ".err")};
  // The capture files are removed so they never appear among a run's outputs or leak into the next
  // run.
  fs::remove(dir / ".out");
  fs::remove(dir / ".err");
  return run;
}

struct Program {
  const char* name;
  const char* binary;
  // The last option in this string has no value, so the program must stop with status 2 and
  // missingMessage on standard error.
  const char* missingValue;  // arguments whose last option lacks its value
  const char* missingMessage;
  const char* equalsForm;  // a working command line in the --opt=value form
  const char* writes;      // a file the working command line writes
};

// The binary paths, the example directory and the golden directory are preprocessor macros;
// PREP_EXAMPLE is spliced into a string literal by concatenation.
const Program kPrograms[] = {
    {"repgibbs", REPGIBBS_BINARY, "--generator classic --engine",
     "repgibbs: option --engine needs a value (--engine sparse|dense)\n",
     "--engine=dense --generator=classic", "Results.txt"},
    {"repgibbs-summary", SUMMARY_BINARY, "Results.txt --drop",
     "repgibbs-summary: option --drop needs a value (--drop N)\n",
     "--drop=2 --thin=2 --csv=summary.csv Results.txt", "summary.csv"},
    {"repgibbs-prep", PREP_BINARY, "--model", "repgibbs-prep: option --model needs a value (--model FILE)\n",
     "--model=" PREP_EXAMPLE "/model.txt --out=prepared", "prepared/answers.txt"},
    {"repgibbs-simulate", SIMULATE_BINARY, "--animals 30 --out",
     "repgibbs-simulate: option --out needs a value (--out DIR)\n",
     "--out=sim --animals=30 --effects= --covariates=0", "sim/data.txt"},
};

class CommonOptions : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"data.txt", "pedi.txt", "answers.txt"})
      fs::copy_file(fs::path(GOLDEN) / file, dir / file);
    fs::copy_file(fs::path(GOLDEN) / "expected/Results.txt", dir / "Results.txt");
  }
  // scratch is declared before dir, so dir binds to a path that is already constructed; swapping
  // the two members would leave dir referring to an unconstructed object.
  TempDir scratch{"common-options"};
  const fs::path& dir = scratch.path;
};

TEST_F(CommonOptions, HelpAndVersionInTheSameForm) {
  for (const Program& p : kPrograms) {
    for (const char* help : {"--help", "-h"}) {
      const ProgramRun run = RunIn(dir, p.binary, help);
      EXPECT_EQ(run.status, 0) << p.name;
      // rfind with position 0 tests a prefix, so the usage line must open the output.
      EXPECT_EQ(run.out.rfind(std::string("Usage: ") + p.name + " ", 0), 0u) << p.name << ": " << run.out;
      EXPECT_NE(run.out.find("\n  --version"), std::string::npos) << p.name;
      EXPECT_EQ(run.err, "") << p.name;
    }
    const ProgramRun version = RunIn(dir, p.binary, "--version");
    EXPECT_EQ(version.status, 0) << p.name;
    EXPECT_EQ(version.out, std::string(p.name) + " " + REPGIBBS_VERSION + "\n");
    // --version takes no value, so "--version=2" is a usage error with status 2.
    EXPECT_EQ(RunIn(dir, p.binary, "--version=2").status, 2) << p.name;
  }
}

TEST_F(CommonOptions, MissingValueNamesItsOption) {
  for (const Program& p : kPrograms) {
    const ProgramRun run = RunIn(dir, p.binary, p.missingValue);
    EXPECT_EQ(run.status, 2) << p.name;
    EXPECT_EQ(run.err, p.missingMessage) << p.name;
    // An unknown option is refused with the same status 2.
    EXPECT_EQ(RunIn(dir, p.binary, "--no-such-option=1").status, 2) << p.name;
  }
}

// A value an option cannot take is told in one form: the option, what it
// expects, what it found.
TEST_F(CommonOptions, BadValueNamesTheOptionWhatItExpectsAndWhatItFound) {
  const struct {
    const char* binary;
    const char* args;
    const char* message;
  } cases[] = {
      {REPGIBBS_BINARY, "--engine=fast", "repgibbs: option --engine: expected sparse or dense, found 'fast'\n"},
      {REPGIBBS_BINARY, "--sampler gibbs",
       "repgibbs: option --sampler: expected single-site, joint or joint-expanded, found 'gibbs'\n"},
      {REPGIBBS_BINARY, "--checkpoint-every 0",
       "repgibbs: option --checkpoint-every: expected a number of minutes above 0 (fractions allowed), found '0'\n"},
      {REPGIBBS_BINARY, "--progress-every nan",
       "repgibbs: option --progress-every: expected a number of seconds, 0 or more, found 'nan'\n"},
      {SUMMARY_BINARY, "--thin 0 Results.txt",
       "repgibbs-summary: option --thin: expected a whole number >= 1, found '0'\n"},
      {SIMULATE_BINARY, "--out sim --animals 2",
       "repgibbs-simulate: option --animals: expected a whole number of pedigree animals from 3 to 200000000, found "
       "'2'\n"},
      // Values whose observations no line could hold ("number too large to write").
      {SIMULATE_BINARY, "--out sim --mean 1e308",
       "repgibbs-simulate: option --mean: expected a real number from -1e15 to 1e15, found '1e308'\n"},
      {SIMULATE_BINARY, "--out sim --ve 1e200",
       "repgibbs-simulate: option --ve: expected a variance from 0 to 1e15, found '1e200'\n"},
      // Priors beyond what the draw handles, refused when read.
      {REPGIBBS_BINARY, "--prior VA=1e308,1e308",
       "repgibbs: --prior VA: nu, S2 and nu*S2 must lie between 1e-100 and 1e100 (nu does not), not "
       "'VA=1e308,1e308'\n"},
      {REPGIBBS_BINARY, "--prior VE=1e60,1e60",
       "repgibbs: --prior VE: nu, S2 and nu*S2 must lie between 1e-100 and 1e100 (nu*S2 does not), not "
       "'VE=1e60,1e60'\n"},
      // An option given twice, in every program; --prior repeats, once per variance.
      {REPGIBBS_BINARY, "--chains=2 --chains=3", "repgibbs: option --chains is given twice; give it once\n"},
      {SUMMARY_BINARY, "--csv a.csv --csv=b.csv Results.txt",
       "repgibbs-summary: option --csv is given twice; give it once\n"},
      {SIMULATE_BINARY, "--out sim --out sim", "repgibbs-simulate: option --out is given twice; give it once\n"},
      // A file option with an empty name.
      {SUMMARY_BINARY, "--csv '' Results.txt",
       "repgibbs-summary: option --csv needs a file name, not an empty value (--csv FILE)\n"},
      {SUMMARY_BINARY, "--html= Results.txt",
       "repgibbs-summary: option --html needs a file name, not an empty value (--html FILE)\n"},
  };
  // Every bad value must exit with status 2 and produce exactly its one-line message on standard
  // error.
  for (const auto& c : cases) {
    const ProgramRun run = RunIn(dir, c.binary, c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_EQ(run.err, c.message) << c.args;
  }
  // No refused simulate run may create its output directory, so options are checked before
  // anything is written.
  EXPECT_FALSE(fs::exists(dir / "sim"));
}

TEST_F(CommonOptions, ValuesAfterAnEqualsSign) {
  for (const Program& p : kPrograms) {
    // answers.txt becomes standard input for every program, which is what repgibbs reads its
    // prompts from.
    const ProgramRun run = RunIn(dir, p.binary, p.equalsForm, "answers.txt");
    EXPECT_EQ(run.status, 0) << p.name << ": " << run.err;
    EXPECT_TRUE(fs::exists(dir / p.writes)) << p.name;
  }
  // The dense, classic-generator rerun must reproduce the golden Results.txt byte for byte.
  EXPECT_EQ(ReadAll(dir / "Results.txt"), ReadAll(fs::path(GOLDEN) / "expected/Results.txt"));
}

}  // namespace
