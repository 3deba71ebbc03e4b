// The built program on complete runs whose expected output was computed
// independently: "Results.txt" and every console line byte for byte, the
// posterior means and the generator's final state exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "driver/run.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// Fixture folders under golden/; each name is run once by each of the two parameterised tests
// below.
const char* kGoldenRuns[] = {"given_seed_105_37_10", "two_effects_3_12_levels_commas",
                             "shuffled_pedigree_split_records_blank_answers"};

// Each test builds its own scratch folder from fixture golden/<name>, so the two tests never share
// outputs.
FixtureCopy PrepareGolden(const std::string& name) { return FixtureCopy(name, "golden/" + name); }

double JsonNumber(const std::string& json, const std::string& key) {
  // The key is matched together with its quotes, so "ve" cannot match inside "vpe", and the first
  // such key in the text wins.
  const std::regex pattern("\"" + key + "\"\\s*:\\s*([-+0-9.eE]+)");
  std::smatch match;
  if (!std::regex_search(json, match, pattern)) ADD_FAILURE() << "no " << key << " in summary.json";
  return std::strtod(match[1].str().c_str(), nullptr);
}

// Every line but the waiting notice, which the expected console marks WAIT.
std::string WithoutLastLine(const std::string& text) {
  // Searching from size() - 2 skips the final newline. For "a\nb\nWAIT\n" (size 9) the search
  // starts at index 7, finds '\n' at 3, and keeps "a\nb\n". The text must end with a newline.
  const auto end = text.rfind('\n', text.size() - 2);
  return text.substr(0, end + 1);
}

class GoldenRun : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenRun, ResultsAndConsoleMatchByteForByte) {
  const std::string name = GetParam();
  const FixtureCopy scratch = PrepareGolden(name);
  const fs::path& dir = scratch.path;
  const fs::path expected = FixturePath("golden/" + name + "/expected");
  // The answers file, with one more newline, becomes the program's standard input.
  const ProgramRun run = RunBinary(dir, ReadFile(FixturePath("golden/" + name + "/answers.txt")) + "\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "Results.txt"), ReadFile(expected / "Results.txt"));
  // The last line of both sides is dropped, so the expected console's WAIT never has to match.
  EXPECT_EQ(WithoutLastLine(run.out), WithoutLastLine(ReadFile(expected / "console.txt")));
  EXPECT_FALSE(fs::exists(dir / "title.txt"));
  // Standard error holds only the note that points to --recommended.
  EXPECT_EQ(run.err, kRecommendedNote);
}

// RunProgram is run in-process rather than as the binary so that RunDiagnostics can be read; every
// value is compared with exact double equality.
TEST_P(GoldenRun, MeansAndGeneratorStateAreExact) {
  const std::string name = GetParam();
  const FixtureCopy scratch = PrepareGolden(name);
  const fs::path& dir = scratch.path;
  const std::string json = ReadFile(FixturePath("golden/" + name + "/expected/summary.json"));
  std::istringstream console(ReadFile(FixturePath("golden/" + name + "/answers.txt")) + "\n");
  std::ostringstream out, err;
  RunDiagnostics d;
  RunOptions options;
  options.directory = dir.string();
  ASSERT_EQ(RunProgram(console, out, err, options, &d), 0) << err.str();
  EXPECT_EQ(d.meanVE, JsonNumber(json, "ve"));
  EXPECT_EQ(d.meanVA, JsonNumber(json, "va"));
  EXPECT_EQ(d.meanVPe, JsonNumber(json, "vpe"));
  EXPECT_EQ(d.finalSeedState, JsonNumber(json, "final_seed_state"));
  // Counts are widened to double because JsonNumber always returns a double.
  EXPECT_EQ(double(d.rejectedAttempts), JsonNumber(json, "rejected_attempts"));
  EXPECT_EQ(d.effectBound, JsonNumber(json, "effect_bound"));
  EXPECT_EQ(double(d.neq), JsonNumber(json, "neq"));
  EXPECT_EQ(double(d.nrep), JsonNumber(json, "nrep"));
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenRun, ::testing::ValuesIn(kGoldenRuns));

}  // namespace
