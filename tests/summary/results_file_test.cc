/*
 * Tests the fixed-width reader of chain result files. parse_results_text turns a header line and
 * its rows into column names, value columns, the source line of each kept row and notes;
 * read_results_file does the same starting from a path. Field widths, not blanks, separate the
 * values, and asterisks become NaN. A torn last line is dropped with a note. Malformed input
 * throws InputError, whose message starts with the file and line.
 */
#include "results_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "input_error.h"

namespace repgibbs::summary {
namespace {

// The label "cov 1" holds a blank inside its field; the reader names the column "cov1".
const std::string kHeader =
    "    ITER        VE          RSD           VA         VPe       MEAN     ef1lev1     ef1lev2     cov 1     \n";
// A row is 104 characters before its line end: 8 for ITER plus eight fields of 12. So ef1lev2, the
// eighth, spans characters 81-92.
const std::string kRow1 =
    "       1      1.3403      1.1577      2.8565      0.5654     50.9609     -0.9171      0.9171      0.0694\n";

TEST(ResultsFile, ReadsFixedColumnsAndNamesCovariatesWithoutBlank) {
  // Wide values touch each other; only the fixed widths tell them apart.
  const std::string wide =
      "       2-123456.7890    351.3642-999999.1234 100000.0000     50.9609     -0.9171      0.9171      0.0694\r\n";
  const ResultsFile f = parse_results_text(kHeader + kRow1 + "\n" + wide, "chain.txt");
  ASSERT_EQ(f.column_names, (std::vector<std::string>{"VE", "RSD", "VA", "VPe", "MEAN", "ef1lev1", "ef1lev2", "cov1"}));
  ASSERT_EQ(f.row_lines, (std::vector<std::size_t>{2, 4}));
  // "-123456.7890" fills all 12 characters and touches the ITER field before it.
  EXPECT_EQ(f.columns[0][1], -123456.789);
  EXPECT_EQ(f.columns[1][1], 351.3642);
  EXPECT_EQ(f.columns[2][1], -999999.1234);
  EXPECT_EQ(f.columns[3][1], 100000.0);
  EXPECT_EQ(f.columns[7][0], 0.0694);
}

TEST(ResultsFile, AsterisksBecomeMissingValues) {
  const std::string row =
      "       1************      1.1577      2.8565      0.5654     50.9609     -0.9171      0.9171      0.0694\n";
  const ResultsFile f = parse_results_text(kHeader + row, "chain.txt");
  EXPECT_TRUE(std::isnan(f.columns[0][0]));
  EXPECT_EQ(f.columns[1][0], 1.1577);
}

// A header may end after MEAN with no effect or covariate labels. "cov 9" and "cov10" show that a
// one-digit number keeps a blank and a two-digit one does not.
TEST(ResultsFile, HeaderWithoutLabelsAndTwoDigitCovariates) {
  const ResultsFile plain = parse_results_text(
      "    ITER        VE          RSD           VA         VPe       MEAN \n"
      "       1      1.0000      1.0000      2.0000      0.5000     50.0000\n", "p.txt");
  EXPECT_EQ(plain.column_names.size(), 5u);
  const ResultsFile many = parse_results_text(
      "    ITER        VE          RSD           VA         VPe       MEAN       cov 9       cov10     \n", "m.txt");
  EXPECT_EQ(many.column_names.back(), "cov10");
  EXPECT_EQ(many.column_names[5], "cov9");
}

TEST(ResultsFile, IncompleteLastLineIsIgnoredWithANote) {
  // A run stopped while writing its third row: the line has no line end.
  const ResultsFile torn = parse_results_text(kHeader + kRow1 + kRow1 + kRow1.substr(0, 50), "run/Results.txt");
  EXPECT_EQ(torn.row_lines, (std::vector<std::size_t>{2, 3}));
  ASSERT_EQ(torn.notes.size(), 1u);
  EXPECT_EQ(torn.notes[0], "run/Results.txt, line 4: ignored an incomplete last line (50 of 104 characters; "
                           "the run was probably stopped while writing it)");
  // A whole last row without its line end is complete and kept.
  const ResultsFile whole = parse_results_text(kHeader + kRow1 + kRow1.substr(0, 104), "run/Results.txt");
  EXPECT_EQ(whole.row_lines.size(), 2u);
  EXPECT_TRUE(whole.notes.empty());
}

// One malformed input: a label for the case, the text to parse, and a fragment its message must
// contain.
struct BadInput {
  const char* what;
  std::string text;
  std::string expected_in_message;
};

class MalformedResults : public ::testing::TestWithParam<BadInput> {};

TEST_P(MalformedResults, MessageNamesFileLineAndField) {
  try {
    parse_results_text(GetParam().text, "run1/Results.txt");
    FAIL() << "accepted " << GetParam().what;
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().expected_in_message), std::string::npos) << e.what();
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // the file name.
    EXPECT_EQ(std::string(e.what()).rfind("run1/Results.txt, line ", 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedResults,
    ::testing::Values(
        BadInput{"empty file", "", "line 1: expected the header line"},
        BadInput{"wrong fixed name", "    ITER        VE          RSD           VA          VP       MEAN \n",
                 "header column 5: expected 'VPe', found 'VP'"},
        BadInput{"unknown label", kHeader.substr(0, 80) + "  level7    \n", "unexpected label 'level7'"},
        BadInput{"short row", kHeader + kRow1.substr(0, 90) + "\n", "line 2: expected a row of 104 characters"},
        BadInput{"short row before the last", kHeader + kRow1.substr(0, 90) + "\n" + kRow1.substr(0, 90),
                 "line 2: expected a row of 104 characters"},
        BadInput{"letters in a value",
                 kHeader + kRow1 + "       2      1.3403      1.1577      2.8565      0.56x4     50.9609     -0.9171      0.9171      0.0694\n",
                 "line 3: column VPe (characters 45-56): expected a number"},
        BadInput{"blank field",
                 kHeader + "       1      1.3403      1.1577      2.8565      0.5654     50.9609     -0.9171                  0.0694\n",
                 "line 2: column ef1lev2 (characters 81-92)"},
        BadInput{"no sample number",
                 kHeader + "     abc      1.3403      1.1577      2.8565      0.5654     50.9609     -0.9171      0.9171      0.0694\n",
                 "line 2: column ITER"}),
    [](const auto& info) {
      // Builds the test name from the case label; each non-alphanumeric character becomes '_', so
      // "empty file" runs as "empty_file".
      std::string name = info.param.what;
      for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(ResultsFile, MissingFileIsNamed) {
  try {
    read_results_file("/nonexistent/Results.txt");
    FAIL();
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/Results.txt: cannot open"), std::string::npos);
  }
}

}  // namespace
}  // namespace repgibbs::summary
