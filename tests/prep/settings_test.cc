#include <gtest/gtest.h>

#include "prep_error.h"
#include "prep_settings.h"
#include "prep_test_support.h"

namespace prep {
namespace {

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PrepError& error) {
    return error.what();
  }
  return "";
}

TEST(ModelFile, ReadsEveryPartWithPathsRelativeToTheFile) {
  TempDir dir;
  WriteFile(dir.file("model.txt"),
            "# comment\n"
            "data = recs.csv   # trailing comment\n"
            "pedigree: ped.txt\n"
            "out = prepared\n"
            "animal = cow\n"
            "fixed = herd, year_season parity\n"
            "covariates = dim\n"
            "trait = milk\n"
            "seed = 42\nchain = 3000\nburn-in = 1000\nlag = 5\n"
            "unknown_parent = 0 ?\n"
            "pedigree_header = no\n");
  PrepSettings settings;
  ReadModelFile(settings, dir.file("model.txt"));
  EXPECT_EQ(settings.dataPath, dir.file("recs.csv"));
  EXPECT_EQ(settings.pedigreePath, dir.file("ped.txt"));
  EXPECT_EQ(settings.fixedColumns, (std::vector<std::string>{"herd", "year_season", "parity"}));
  EXPECT_EQ(settings.covariateColumns, std::vector<std::string>{"dim"});
  EXPECT_EQ(settings.seed, 42);
  ASSERT_TRUE(settings.chain);
  EXPECT_EQ(settings.chain->length, 3000);
  EXPECT_EQ(settings.chain->burnIn, 1000);
  EXPECT_EQ(settings.chain->lag, 5);
  EXPECT_TRUE(settings.unknownParent.Contains("?"));
  EXPECT_FALSE(settings.unknownParent.Contains("NA"));
  EXPECT_EQ(settings.pedigreeHeader, HeaderMode::kAbsent);
  EXPECT_NO_THROW(ValidateSettings(settings));
}

TEST(ModelFile, ErrorsNameTheFileLineAndWhatWasExpected) {
  TempDir dir;
  struct Case {
    const char* content;
    const char* expected;
  };
  const Case cases[] = {
      {"data = a.csv\nherd = 3\n", "model.txt:2: unknown setting \"herd\""},
      {"seed = 0\n", "model.txt:1: seed must be from 1 to 2147483646"},
      {"seed = 12x\n", "model.txt:1: seed must be a whole number"},
      {"animal = cow calf\n", "model.txt:1: animal takes exactly one column"},
      {"\n\ntrait\n", "model.txt:3: expected \"key = value\""},
      {"pedigree_columns = a b\n", "pedigree_columns needs three columns"},
      {"machine_memory_mb = 0\n", "model.txt:1: machine_memory_mb must be a whole number of megabytes from 1"},
      // Checks across settings point at the line of the setting to change.
      {"data = d\npedigree = p\nout = o\nanimal = cow\ntrait = y\nchain = 10\nburnin = 2\nlag = 0\n",
       "model.txt:8: lag must be at least 1"},
      {"data = d\npedigree = p\nout = o\nanimal = cow\ntrait = y\nburnin = 2\nlag = 1\n",
       "model.txt:6: chain settings incomplete: give chain, burnin and lag together (missing chain)"},
      {"data = d\npedigree = p\nout = o\nanimal = cow\nfixed = herd\ntrait = y\ncovariates = dim herd\n",
       "model.txt:7: data column \"herd\" is named twice in the model description (fixed and covariates)"},
  };
  for (const auto& c : cases) {
    WriteFile(dir.file("model.txt"), c.content);
    PrepSettings settings;
    std::string message = ErrorOf([&] {
      ReadModelFile(settings, dir.file("model.txt"));
      ValidateSettings(settings);
    });
    EXPECT_TRUE(Contains(message, c.expected)) << message;
    EXPECT_TRUE(Contains(message, "model.txt")) << message;
  }
}

TEST(ValidateSettings, RejectsIncompleteOrImpossibleModels) {
  TempDir dir;
  struct Case {
    std::function<void(PrepSettings&)> change;
    const char* expected;
  };
  const Case cases[] = {
      {[](PrepSettings& s) { s.traitColumn.clear(); }, "missing trait"},
      {[](PrepSettings& s) {
         s.chain = ChainSettings{1000, -1, 10};
       },
       "give chain, burnin and lag together"},
      {[](PrepSettings& s) {
         s.chain = ChainSettings{1000, 1000, 10};
       },
       "burnin (1000) must be smaller than chain"},
      {[](PrepSettings& s) {
         s.chain = ChainSettings{1000, 10, 0};
       },
       "lag must be at least 1"},
      {[](PrepSettings& s) { s.covariateColumns = {"herd"}; }, "\"herd\" is named twice"},
  };
  for (const auto& c : cases) {
    PrepSettings settings = BasicSettings(dir);
    c.change(settings);
    std::string message = ErrorOf([&] { ValidateSettings(settings); });
    EXPECT_TRUE(Contains(message, c.expected)) << message;
  }
}

}  // namespace
}  // namespace prep
