/*
 * Tests how a model file is read into PrepSettings, the checks ValidateSettings makes across
 * settings, and how the built program reports tables it cannot read. ReadModelFile fills the
 * settings, and ValidateSettings then checks the whole; tests call the two in that order. Most
 * tests are case tables, each pairing an input with a fragment the error message must contain. The
 * program-level test runs the binary through RunPrep on copies of the worked example. It then
 * checks exit status 2, the start of stderr, and that no output folder was made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "io/user_error.h"
#include "prep_settings.h"
#include "prep_test_support.h"

namespace prep {
namespace {

// Only UserError is caught, so any other exception fails the test. When nothing is thrown the
// result is empty, and a check for a non-empty fragment then fails.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const UserError& error) {
    return error.what();
  }
  return "";
}

// The file mixes '=' and ':' as separators, '#' comments, and lists split on commas and spaces.
// Paths are resolved against the model file's folder.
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
  // unknown_parent replaces the default codes rather than adding to them: "?" is now read as
  // unknown, "NA" no longer is.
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
  // One model.txt is overwritten per case, read into fresh settings each time.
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

// The whole program on tables it cannot read as they are: the message names
// the line of the model file (or the option) that gives the table or the
// column, and says what the file is; nothing is written.
TEST(ModelFile, TablesAndColumnsItCannotReadAreNamedWithTheirLine) {
  // Writes text as UTF-16 little-endian: the FF FE byte order mark, then a zero byte after each
  // character, which is enough for ASCII text.
  const auto utf16 = [](const std::string& text) {
    std::string wide = "\xFF\xFE";
    for (char c : text) wide += std::string(1, c) + '\0';
    return wide;
  };
  const std::string records = ReadFile(PREP_EXAMPLE "/records.csv");
  std::string carriageReturns = records;
  // Every line feed becomes a lone carriage return, as old Mac files end their lines.
  std::replace(carriageReturns.begin(), carriageReturns.end(), '\n', '\r');
  const struct {
    const char* what;
    std::string modelEdit, records, arguments, message;  // modelEdit: a line added to model.txt
  } cases[] = {
      {"a column that is not there", "trait = milk\n", records, "",
       "DIR/model.txt:17: DIR/records.csv: no column \"milk\" for the trait in the header line"},
      {"a column given as an option", "", records, " --trait milk",
       "option --trait: DIR/records.csv: no column \"milk\" for the trait"},
      {"a table that is not there", "data = nothere.csv\n", records, "",
       "DIR/model.txt:17: DIR/nothere.csv: cannot open the file (No such file or directory)"},
      {"a UTF-16 table", "", utf16(records), "",
       "DIR/model.txt:3: DIR/records.csv: the file is UTF-16 text (two bytes a character, as a spreadsheet's \"Unicode "
       "text\" export writes it); save or export it as UTF-8 (\"CSV UTF-8\") or plain text"},
      {"old Mac line ends", "", carriageReturns, "",
       "DIR/model.txt:3: DIR/records.csv: its lines end with a carriage return alone (old Mac line ends), so it reads "
       "as one line; save it with Windows or Unix line ends"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string model = ReadFile(PREP_EXAMPLE "/model.txt") + c.modelEdit;
    WriteFile(dir.file("model.txt"), model);
    WriteFile(dir.file("records.csv"), c.records);
    WriteFile(dir.file("pedigree.csv"), ReadFile(PREP_EXAMPLE "/pedigree.csv"));
    // Each unreadable table ends the run with exit status 2.
    EXPECT_EQ(RunPrep(dir.file("model.txt") + c.arguments, dir), 2) << c.what;
    std::string expected = "repgibbs-prep: " + c.message;
    // DIR/ in an expected message stands for the test folder, filled in with its path before
    // comparing.
    for (std::size_t at; (at = expected.find("DIR/")) != std::string::npos;) expected.replace(at, 4, dir.file(""));
    const std::string err = ReadFile(dir.file("stderr.txt"));
    // rfind with position 0 checks that stderr begins with the program name and the expected
    // message.
    EXPECT_EQ(err.rfind(expected, 0), 0u) << c.what << ": " << err;
    // The output folder must not exist: nothing is written when a table cannot be read.
    EXPECT_FALSE(std::filesystem::exists(dir.file("prepared"))) << c.what;
  }
  // The model file itself in UTF-16.
  TempDir dir;
  // The model file itself in UTF-16 is refused before any setting is read, naming only the file.
  WriteFile(dir.file("model.txt"), utf16(ReadFile(PREP_EXAMPLE "/model.txt")));
  EXPECT_EQ(RunPrep(dir.file("model.txt"), dir), 2);
  EXPECT_TRUE(Contains(ReadFile(dir.file("stderr.txt")), dir.file("model.txt") + ": the file is UTF-16 text"));
}

// Each case changes one setting of the BasicSettings model and expects ValidateSettings to refuse
// it. ChainSettings is given as chain length, burn-in and lag, so a burn-in of -1 leaves the chain
// settings incomplete.
TEST(ValidateSettings, RejectsIncompleteOrImpossibleModels) {
  TempDir dir;
  struct Case {
    std::function<void(PrepSettings&)> change;
    const char* expected;
  };
  const Case cases[] = {
      {[](PrepSettings& s) { s.traitColumns.clear(); }, "missing trait"},
      {[](PrepSettings& s) {
         s.chain = ChainSettings{1000, -1, 10};
       },
       "give chain, burnin and lag together"},
      {[](PrepSettings& s) {
         // A burn-in equal to the chain length leaves no samples, so it is refused.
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
