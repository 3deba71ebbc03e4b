// Reading "Results.txt" back: fixed columns, asterisks, labels whose
// numbers of 100 or more show as "**", and messages for malformed files.
#include "formats/results_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "io/file_error.h"

namespace {

const std::string kHeader =
    "    ITER        VE          RSD           VA         VPe       MEAN     ef1lev1     ef1lev2     cov 1     \n";
const std::string kRow1 =
    "       1      1.3403      1.1577      2.8565      0.5654     50.9609     -0.9171      0.9171      0.0694\n";

TEST(ResultsLayout, ReadsFixedColumnsAndNamesCovariatesWithoutBlank) {
  // Wide values touch each other; only the fixed widths tell them apart.
  const std::string wide =
      "       2-123456.7890    351.3642-999999.1234 100000.0000     50.9609     -0.9171      0.9171      0.0694\r\n";
  const ResultsTable f = ParseResultsText(kHeader + kRow1 + "\n" + wide, "chain.txt");
  ASSERT_EQ(f.columnNames, (std::vector<std::string>{"VE", "RSD", "VA", "VPe", "MEAN", "ef1lev1", "ef1lev2", "cov1"}));
  ASSERT_EQ(f.rowLines, (std::vector<std::size_t>{2, 4}));
  EXPECT_EQ(f.columns[0][1], -123456.789);
  EXPECT_EQ(f.columns[1][1], 351.3642);
  EXPECT_EQ(f.columns[2][1], -999999.1234);
  EXPECT_EQ(f.columns[3][1], 100000.0);
  EXPECT_EQ(f.columns[7][0], 0.0694);
}

// The variances of random effects stand between VPe and MEAN, written and
// read back by name; without them the header is the one above.
TEST(ResultsLayout, VariancesOfRandomEffectsFollowVPe) {
  EXPECT_EQ(HeaderLine({"ef1lev1   ", "ef1lev2   ", "cov 1     "}) + "\n", kHeader);
  const std::string header =
      HeaderLine({"ef1lev1   ", "ef1lev2   ", "ef2lev1   ", "ef2lev2   ", "ef2lev3   "}, {2, 12});
  EXPECT_EQ(header.substr(44, 48), "         VPe        Vef2       Vef12       MEAN ");
  const std::string row = "       1      1.3403      1.1577      2.8565      0.5654      0.2500     11.0000     50.9609"
                          "     -0.9171      0.9171      0.1000      0.2000     -0.3000";
  const ResultsTable f = ParseResultsText(header + "\n" + row + "\n", "Results.txt");
  ASSERT_EQ(f.columnNames, (std::vector<std::string>{"VE", "RSD", "VA", "VPe", "Vef2", "Vef12", "MEAN", "ef1lev1",
                                                     "ef1lev2", "ef2lev1", "ef2lev2", "ef2lev3"}));
  EXPECT_EQ(f.columns[4][0], 0.25);
  EXPECT_EQ(f.columns[5][0], 11.0);
  EXPECT_EQ(f.columns[11][0], -0.3);
}

TEST(ResultsLayout, AByteOrderMarkBeforeTheHeaderIsPassedOverWithANote) {
  const ResultsTable plain = ParseResultsText(kHeader + kRow1, "Results.txt");
  const ResultsTable marked = ParseResultsText("\xEF\xBB\xBF" + kHeader + kRow1, "Results.txt");
  EXPECT_EQ(marked.columnNames, plain.columnNames);
  EXPECT_EQ(marked.columns, plain.columns);
  EXPECT_EQ(marked.notes, (std::vector<std::string>{"Results.txt: a byte order mark (an invisible mark some editors "
                                                    "add) before the header was passed over"}));
}

TEST(ResultsLayout, AsterisksBecomeMissingValues) {
  const std::string row =
      "       1************      1.1577      2.8565      0.5654     50.9609     -0.9171      0.9171      0.0694\n";
  const ResultsTable f = ParseResultsText(kHeader + row, "chain.txt");
  EXPECT_TRUE(std::isnan(f.columns[0][0]));
  EXPECT_EQ(f.columns[1][0], 1.1577);
}

TEST(ResultsLayout, HeaderWithoutLabelsAndTwoDigitCovariates) {
  const ResultsTable plain = ParseResultsText(
      "    ITER        VE          RSD           VA         VPe       MEAN \n"
      "       1      1.0000      1.0000      2.0000      0.5000     50.0000\n", "p.txt");
  EXPECT_EQ(plain.columnNames.size(), 5u);
  const ResultsTable many = ParseResultsText(
      "    ITER        VE          RSD           VA         VPe       MEAN       cov 9       cov10     \n", "m.txt");
  EXPECT_EQ(many.columnNames.back(), "cov10");
  EXPECT_EQ(many.columnNames[5], "cov9");
}

TEST(ResultsLayout, IncompleteLastLineIsIgnoredWithANote) {
  // A run stopped while writing its third row: the line has no line end.
  const std::string row2 = "       2" + kRow1.substr(8), row3 = "       3" + kRow1.substr(8);
  const ResultsTable torn = ParseResultsText(kHeader + kRow1 + row2 + row3.substr(0, 50), "run/Results.txt");
  EXPECT_EQ(torn.rowLines, (std::vector<std::size_t>{2, 3}));
  ASSERT_EQ(torn.notes.size(), 1u);
  EXPECT_EQ(torn.notes[0], "run/Results.txt:4: ignored an incomplete last line (50 of 104 characters; "
                           "the run was probably stopped while writing it)");
  // A whole last row without its line end is complete and kept.
  const ResultsTable whole = ParseResultsText(kHeader + kRow1 + row2.substr(0, 104), "run/Results.txt");
  EXPECT_EQ(whole.rowLines.size(), 2u);
  EXPECT_TRUE(whole.notes.empty());
}

struct BadInput {
  const char* what;
  std::string text;
  std::string expected_in_message;
};

class MalformedResults : public ::testing::TestWithParam<BadInput> {};

TEST_P(MalformedResults, MessageNamesFileLineAndField) {
  try {
    ParseResultsText(GetParam().text, "run1/Results.txt");
    FAIL() << "accepted " << GetParam().what;
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().expected_in_message), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("run1/Results.txt:", 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedResults,
    ::testing::Values(
        BadInput{"empty file", "", ":1: expected the header line"},
        BadInput{"wrong fixed name", "    ITER        VE          RSD           VA          VP       MEAN \n",
                 "header column 5: expected 'VPe', found 'VP'"},
        BadInput{"unknown label", kHeader.substr(0, 80) + "  level7    \n", "unexpected label 'level7'"},
        BadInput{"short row", kHeader + kRow1.substr(0, 90) + "\n", ":2: expected a row of 104 characters"},
        BadInput{"short row before the last", kHeader + kRow1.substr(0, 90) + "\n" + kRow1.substr(0, 90),
                 ":2: expected a row of 104 characters"},
        BadInput{"letters in a value",
                 kHeader + kRow1 + "       2      1.3403      1.1577      2.8565      0.56x4     50.9609     -0.9171      0.9171      0.0694\n",
                 ":3: column VPe (characters 45-56): expected a number"},
        BadInput{"blank field",
                 kHeader + "       1      1.3403      1.1577      2.8565      0.5654     50.9609     -0.9171                  0.0694\n",
                 ":2: column ef1lev2 (characters 81-92)"},
        BadInput{"no sample number",
                 kHeader + "     abc      1.3403      1.1577      2.8565      0.5654     50.9609     -0.9171      0.9171      0.0694\n",
                 ":2: column ITER"}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(ResultsLayout, MissingFileIsNamed) {
  try {
    ReadResultsFile("/nonexistent/Results.txt");
    FAIL();
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/Results.txt: cannot open"), std::string::npos);
  }
}

// The labels a run writes for 101 levels, two effects beyond 99 and 100
// covariates, read back under their full names by position.
TEST(ResultsLayout, LabelsOfHundredOrMoreAreReadByPosition) {
  std::vector<std::string> labels, names;
  auto add = [&](std::string label, std::string name) {
    label.resize(kLabelWidth, ' ');
    labels.push_back(label);
    names.push_back(name);
  };
  for (int level = 1; level <= 101; ++level) add(LevelLabel(1, level), LevelName(1, level));
  for (int effect = 2; effect <= 101; ++effect)
    for (int level = 1; level <= (effect >= 99 ? 2 : 1); ++level) add(LevelLabel(effect, level), LevelName(effect, level));
  for (int k = 1; k <= 100; ++k) add(CovariateLabel(k), CovariateName(k));
  const ResultsTable table = ParseResultsText(HeaderLine(labels) + "\n", "wide.txt");
  ASSERT_EQ(table.columnNames.size(), 5 + names.size());
  EXPECT_EQ(std::vector<std::string>(table.columnNames.begin() + 5, table.columnNames.end()), names);
  EXPECT_EQ(table.columnNames[5 + 99], "ef1lev100");
  EXPECT_EQ(table.columnNames[5 + 100], "ef1lev101");
  EXPECT_EQ(table.columnNames.back(), "cov100");
}

TEST(ResultsLayout, AsterisksThatCannotStandForHundredOrMoreAreRefused) {
  const std::string fixed = "    ITER        VE          RSD           VA         VPe       MEAN   ";
  const char* headers[] = {"  ef1lev1     ef1lev**  ", "  ef**lev1  ", "  cov 1       cov**     "};
  for (const char* labels : headers) {
    try {
      ParseResultsText(fixed + labels + "\n", "r.txt");
      ADD_FAILURE() << "accepted " << labels;
    } catch (const UserError& e) {
      EXPECT_NE(std::string(e.what()).find("r.txt:1: header column "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("'**' stands for a number of 100 or more"), std::string::npos) << e.what();
    }
  }
}

}  // namespace

namespace {

// A file of `rows` rows of kHeader's layout (ITER 1..rows, values that vary
// from row to row), large enough for the reader's parallel road.
std::string LargeResultsText(std::size_t rows) {
  std::string text = kHeader;
  char row[128];
  for (std::size_t r = 1; r <= rows; ++r) {
    const double v = double(r % 9973) / 7.0;
    std::snprintf(row, sizeof row, "%8zu%12.4f%12.4f%12.4f%12.4f%12.4f%12.4f%12.4f%12.4f\n", r, v, v / 3.0, -v,
                  v * 1000.0, 50.0 + v, -v / 11.0, v / 13.0, 0.0694);
    text += row;
  }
  return text;
}

std::string WriteTemporary(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void ExpectSameTable(const ResultsTable& a, const ResultsTable& b) {
  EXPECT_EQ(a.columnNames, b.columnNames);
  EXPECT_EQ(a.rowLines, b.rowLines);
  EXPECT_EQ(a.notes, b.notes);
  ASSERT_EQ(a.columns.size(), b.columns.size());
  for (std::size_t j = 0; j < a.columns.size(); ++j) EXPECT_EQ(a.columns[j], b.columns[j]) << "column " << j;
}

}  // namespace

// A large file in the plain layout is read in parallel parts; every value,
// line number and note is what reading it whole gives, including the note
// on sample numbers that fall back, found across the parts.
TEST(ResultsLayout, LargeFilesReadInPartsGiveTheSameTable) {
  std::string text = LargeResultsText(40000);  // 4 MB
  const std::size_t rowBytes = kRow1.size();
  text.replace(kHeader.size() + 30000 * rowBytes, 8, "       7");  // line 30 002: ITER 7 after 30 000
  const std::string path = WriteTemporary("large_results.txt", text);
  const ResultsTable read = ReadResultsFile(path);
  ExpectSameTable(read, ParseResultsText(text, path));
  EXPECT_EQ(read.rowLines.back(), 40001u);
  ASSERT_EQ(read.notes.size(), 1u);
  EXPECT_NE(read.notes[0].find(":30002: ITER 7 follows 30000: "), std::string::npos) << read.notes[0];
}

// Sample numbers that fall back where one reading thread's rows end and
// the next one's begin, in several parts at once, or after rows whose ITER
// is asterisks: the note counts and names them as reading the file whole.
TEST(ResultsLayout, SampleNumbersFallingBackAcrossThePartsGiveTheWholeFilesNote) {
  const std::string plain = LargeResultsText(80000);  // 4 parts of 20 000 rows
  const auto withIters = [&](const std::vector<std::pair<std::size_t, std::string>>& iters) {
    std::string text = plain;
    for (const auto& [row, iter] : iters) text.replace(kHeader.size() + row * kRow1.size(), 8, iter);
    return text;
  };
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"first row of a part", withIters({{20000, "       5"}}), ":20002: ITER 5 follows 20000: "},
      {"last row of a part", withIters({{19999, "       1"}}), ":20001: ITER 1 follows 19999: "},
      {"several parts", withIters({{20000, "       5"}, {45000, "       7"}, {70000, "     100"}}),
       ":20002: ITER 5 follows 20000 (and 2 more)"},
      {"after asterisks", withIters({{40000, "********"}, {40001, "********"}, {40002, "       3"}}),
       ":40004: ITER 3 follows 40000: "},
  };
  for (const auto& [name, text, expected] : cases) {
    const std::string path = WriteTemporary("large_falling_back.txt", text);
    const ResultsTable read = ReadResultsFile(path);
    ExpectSameTable(read, ParseResultsText(text, path));
    ASSERT_EQ(read.notes.size(), 1u) << name;
    EXPECT_NE(read.notes[0].find(expected), std::string::npos) << name << ": " << read.notes[0];
  }
}

// Whatever is out of the plain layout in a large file (Windows line ends, a
// blank line, a torn last row, a field that is no number) gets the same
// table, notes and messages as reading it whole.
TEST(ResultsLayout, LargeFilesOutOfThePlainLayoutAreReadAsAnyFile) {
  const std::string plain = LargeResultsText(20000);
  const std::size_t middle = kHeader.size() + 12345 * kRow1.size();
  std::string windows = plain, blank = plain, torn = plain + "   20001      1.34", wrong = plain;
  for (std::size_t at = windows.find('\n'); at != std::string::npos; at = windows.find('\n', at + 2))
    windows.insert(at, "\r");
  blank.insert(middle, "\n");
  wrong.replace(middle + 8 + 12 * 3, 12, "     12,5000");
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"windows", windows}, {"blank", blank}, {"torn", torn}, {"wrong", wrong}}) {
    const std::string path = WriteTemporary("large_" + name + ".txt", text);
    std::string readError, parseError;
    ResultsTable read, parsed;
    try {
      read = ReadResultsFile(path);
    } catch (const UserError& e) {
      readError = e.what();
    }
    try {
      parsed = ParseResultsText(text, path);
    } catch (const UserError& e) {
      parseError = e.what();
    }
    EXPECT_EQ(readError, parseError) << name;
    ExpectSameTable(read, parsed);
  }
}
