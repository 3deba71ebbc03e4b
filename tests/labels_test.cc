// Column labels, built through the scratch file "title.txt", and the header
// line of "Results.txt".
#include "report/labels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// The cases show how labels keep their widths. Effect and level numbers up to two digits are
// written out. Level 100 gives "ef1lev**" and effect 100 gives "ef**lev1". A covariate number
// below 10 is padded with a space ("cov 1"), 10 to 99 fill both places, and 100 gives "cov**".
TEST(Labels, TextsOfLevelsAndCovariates) {
  struct Case {
    std::string label, expected;
  };
  const Case cases[] = {
      {LevelLabel(1, 2), "ef1lev2"},     {LevelLabel(3, 12), "ef3lev12"},  {LevelLabel(10, 4), "ef10lev4"},
      {LevelLabel(11, 10), "ef11lev10"}, {LevelLabel(1, 100), "ef1lev**"}, {LevelLabel(100, 1), "ef**lev1"},
      {CovariateLabel(1), "cov 1"},      {CovariateLabel(9), "cov 9"},     {CovariateLabel(10), "cov10"},
      {CovariateLabel(99), "cov99"},     {CovariateLabel(100), "cov**"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.label, c.expected);
}

// nfix is read from nlev.size() before nlev is moved into the settings; in the other order the
// count would come from a moved-from vector.
RunSettings Effects(std::vector<double> nlev, std::int32_t ncov) {
  RunSettings s;
  s.nfix = std::int32_t(nlev.size());
  s.nlev = std::move(nlev);
  s.ncov = ncov;
  return s;
}

// The stale title.txt has 40 long lines. If any of its leftover text reached the 17 labels, or if
// the file survived the build, the test would fail.
TEST(Labels, BuiltThroughAScratchFileThatOverwritesAndRemovesAnOldOne) {
  const TempDir temp("labels");
  const fs::path& dir = temp.path;
  const fs::path scratch = dir / "title.txt";
  // An old scratch file longer than the new labels, with longer lines.
  std::string old;
  for (int i = 0; i < 40; ++i) old += "left over from another run, line " + std::to_string(i) + "\n";
  WriteFile(scratch, old);

  // 12 levels of effect 1, then 3 of effect 2, then 2 covariates give the 17 labels, each padded
  // to 10 characters.
  const std::vector<std::string> labels = BuildLabels(Effects({12, 3}, 2), 17, scratch.string());
  EXPECT_FALSE(fs::exists(scratch));
  ASSERT_EQ(labels.size(), 17u);
  const char* expected[] = {"ef1lev1   ", "ef1lev2   ", "ef1lev3   ", "ef1lev4   ", "ef1lev5   ", "ef1lev6   ",
                            "ef1lev7   ", "ef1lev8   ", "ef1lev9   ", "ef1lev10  ", "ef1lev11  ", "ef1lev12  ",
                            "ef2lev1   ", "ef2lev2   ", "ef2lev3   ", "cov 1     ", "cov 2     "};
  for (int n = 0; n < 17; ++n) EXPECT_EQ(labels[n], expected[n]) << "label " << n + 1;
  // 274 = 70 + 12 × 17, the same width rule that the four-label header below checks.
  EXPECT_EQ(HeaderLine(labels).size(), 274u);
}

// Nine one-level effects, then a tenth effect with 10 levels, give 9 + 10 = 19 labels. "ef10lev10"
// takes 9 of the 10 characters.
TEST(Labels, EffectTenWithTenLevels) {
  const TempDir temp("labels10");
  const fs::path& dir = temp.path;
  std::vector<double> nlev(10, 1.0);
  nlev[9] = 10.0;
  const std::vector<std::string> labels = BuildLabels(Effects(nlev, 0), 19, (dir / "title.txt").string());
  ASSERT_EQ(labels.size(), 19u);
  EXPECT_EQ(labels[8], "ef9lev1   ");
  EXPECT_EQ(labels[9], "ef10lev1  ");
  EXPECT_EQ(labels[17], "ef10lev9  ");
  EXPECT_EQ(labels[18], "ef10lev10 ");
}

// The old title.txt is removed even though nothing is written into it.
TEST(Labels, NoEffectsAndNoCovariatesLeaveNoScratchFileAndA68CharacterHeader) {
  const TempDir temp("labels0");
  const fs::path& dir = temp.path;
  WriteFile(dir / "title.txt", "ef1lev1\n");
  const std::vector<std::string> labels = BuildLabels(Effects({}, 0), 0, (dir / "title.txt").string());
  EXPECT_TRUE(labels.empty());
  EXPECT_FALSE(fs::exists(dir / "title.txt"));
  EXPECT_EQ(HeaderLine(labels), "    ITER        VE          RSD           VA         VPe       MEAN ");
  EXPECT_EQ(HeaderLine(labels).size(), 68u);
}

TEST(Labels, HeaderOfOneEffectWithThreeLevelsAndOneCovariate) {
  // The labels are given by hand, so only HeaderLine is tested here and not the scratch file.
  const std::vector<std::string> labels = {"ef1lev1   ", "ef1lev2   ", "ef1lev3   ", "cov 1     "};
  EXPECT_EQ(HeaderLine(labels),
            "    ITER        VE          RSD           VA         VPe       MEAN     ef1lev1     ef1lev2     ef1lev3  "
            "   cov 1     ");
  EXPECT_EQ(HeaderLine(labels).size(), 70u + 12u * 4u);
}

// 60 labels give 70 + 720 = 790 characters, all on one line.
TEST(Labels, HeaderIsNeverWrappedBeyondFiftyLabels) {
  const std::vector<std::string> labels(60, "ef1lev1   ");
  const std::string header = HeaderLine(labels);
  EXPECT_EQ(header.size(), 70u + 12u * 60u);
  EXPECT_EQ(header.find('\n'), std::string::npos);
}

}  // namespace
