// The free-format reader shared by the console and both input files.
#include "io/free_input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/user_error.h"

namespace {

// Tests the free-format reader, which reads values one record at a time: ReadRecord calls
// ReadWhole or ReadReal once per field and then EndRead, so whatever follows the last value on its
// line is dropped and the next record starts on a new line. ParseWhole and ParseReal are checked
// on their own for the written forms they accept and refuse. A parameterized suite feeds bad text
// and compares the exact UserError message, which names the source, the line, the field and what
// was found. Field builds the field names those messages quote.
std::string Field(const char* name) { return std::string("field ") + name; }

// One read of `kinds` values ('w' whole, 'r' real) from `input`; returns the
// values as doubles.
std::vector<double> ReadRecord(FreeInput& input, const std::string& kinds) {
  std::vector<double> values;
  // kinds must have at most four characters, one per entry here.
  const char* names[] = {"a", "b", "c", "d"};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // The name is passed as a callable, so each field is named "field a", "field b", and so on, in
    // any error.
    const auto what = [&] { return Field(names[i]); };
    // Whole values become doubles so one vector holds both kinds; every 32-bit whole number is
    // exact as a double.
    values.push_back(kinds[i] == 'w' ? double(ReadWhole(input, what)) : ReadReal(input, what));
  }
  EndRead(input);
  return values;
}

TEST(FreeInput, ReadsGoOverLinesSkipBlankLinesAndDiscardTheRestOfTheLastLine) {
  std::istringstream text("1\n\n   \n  2 junk here\n3, 4\n\n5\n");
  FreeInput in = MakeFreeInput(text, "data.txt");
  EXPECT_EQ(ReadRecord(in, "wr"), (std::vector<double>{1, 2}));  // "junk here" discarded
  EXPECT_EQ(in.lineNumber, 4);
  EXPECT_EQ(ReadRecord(in, "w"), (std::vector<double>{3}));  // 4 discarded: the next read starts a new line
  EXPECT_EQ(ReadRecord(in, "r"), (std::vector<double>{5}));
  std::string_view value;
  // After 5 and its EndRead nothing is left, so NextValue reports the end.
  EXPECT_FALSE(NextValue(in, value));
}

TEST(FreeInput, BlanksTabsAndCommasSeparateValues) {
  // A comma with blanks around it is one separator, not an empty value as ",," is.
  std::istringstream text("1,2 ,\t3 , 4\n");
  FreeInput in = MakeFreeInput(text, "data.txt");
  EXPECT_EQ(ReadRecord(in, "wwrr"), (std::vector<double>{1, 2, 3, 4}));
}

TEST(FreeInput, CrLfLineEndsReadAsPlainLineEnds) {
  // The carriage return is dropped, so "7" still parses as a whole number.
  std::istringstream text("7\r\n8\r\n");
  FreeInput in = MakeFreeInput(text, "console");
  EXPECT_EQ(ReadRecord(in, "w"), (std::vector<double>{7}));
  EXPECT_EQ(ReadRecord(in, "w"), (std::vector<double>{8}));
}

TEST(FreeInput, RealsInEveryWrittenFormAreTheSameNumber) {
  // A "D" exponent is read like "E", and leading zeros, a plus sign or a trailing point change
  // nothing.
  for (const char* text : {"12", "12.0", "1.2E1", "1.2e+1", "120e-1", "1.2D1", "+12", "12.", "0012"}) {
    double value = 0.0;
    EXPECT_TRUE(ParseReal(text, value)) << text;
    EXPECT_EQ(value, 12.0) << text;
  }
  double value = 0.0;
  ASSERT_TRUE(ParseReal("-.5", value));
  EXPECT_EQ(value, -0.5);
}

TEST(FreeInput, WholeNumbersAreStrict) {
  std::int32_t value = 0;
  ASSERT_TRUE(ParseWhole("-7", value));
  EXPECT_EQ(value, -7);
  ASSERT_TRUE(ParseWhole("+2147483647", value));
  EXPECT_EQ(value, 2147483647);
  // "12.0" and "1E1" are refused although their values are whole, and the range stops exactly at
  // the 32-bit limits.
  for (const char* text : {"1.5", "12.0", "1E1", "2147483648", "-2147483649", "x", "1x", "--1", "++1", "", "+"}) {
    EXPECT_FALSE(ParseWhole(text, value)) << "'" << text << "'";
  }
}

TEST(FreeInput, RealsRefuseWhatIsNotADecimalNumber) {
  double value = 0.0;
  // A comma is never a decimal point, and 1e999 overflows a double, so both are refused.
  for (const char* text : {"inf", "nan", "-inf", "0x10", "1e999", "abc", "1.2.3", "1,5", "", "+", "--1", "1e"}) {
    EXPECT_FALSE(ParseReal(text, value)) << "'" << text << "'";
  }
}

struct ErrorCase {
  const char* source;  // input name
  const char* text;
  const char* kinds;
  const char* message;
};

class FreeInputError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FreeInputError, StopsWithAMessageNamingSourceLineFieldAndValue) {
  const ErrorCase& c = GetParam();
  std::istringstream text(c.text);
  FreeInput in = MakeFreeInput(text, c.source);
  try {
    ReadRecord(in, c.kinds);
    // Reaching this line means the whole record was read without an error.
    FAIL() << "no error for '" << c.text << "'";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// A found value is reported with its line number; the end of the text is reported after the last
// line, or as an empty file; "console" says "input" where a file says "file".
INSTANTIATE_TEST_SUITE_P(
    Messages, FreeInputError,
    ::testing::Values(
        ErrorCase{"data.txt", "1.5 2 3\n", "wrr", "data.txt:1: expected field a (a whole number), found '1.5'"},
        ErrorCase{"data.txt", "\n\n1,,3\n", "wrr",
                  "data.txt:3: expected field b (a number), found an empty value between two commas"},
        ErrorCase{"data.txt", "1 2\n", "wrr", "data.txt: expected field c (a number), found the end of the file after line 1"},
        ErrorCase{"data.txt", "", "w", "data.txt: expected field a (a whole number), found the end of the file (it is empty)"},
        ErrorCase{"pedi.txt", "4\n5 x 6\n", "wrr", "pedi.txt:2: expected field c (a number), found 'x'"},
        ErrorCase{"pedi.txt", "1 inf 3\n", "wrr", "pedi.txt:1: expected field b (a number), found 'inf'"},
        ErrorCase{"pedi.txt", "99999999999 1 1\n", "www",
                  "pedi.txt:1: expected field a (a whole number), found '99999999999' (too large: whole numbers "
                  "here run from -2147483648 to 2147483647)"},
        ErrorCase{"data.txt", "1 2 1e400\n", "wrr",
                  "data.txt:1: expected field c (a number), found '1e400' (out of the range of a double, about "
                  "1e-308 to 1e308 in size)"},
        ErrorCase{"console", "\n", "w", "console: expected field a (a whole number), found the end of the input after line 1"},
        ErrorCase{"console", "\n  2.5 \n", "w", "console:2: expected field a (a whole number), found '2.5'"},
        ErrorCase{"data.txt", "\xEF\xBB\xBF" "1 2 3\n", "wrr",
                  "data.txt:1: expected field a (a whole number), found a byte order mark (an invisible mark some "
                  "editors put at the start of a file) before '1'; save the file as plain text without it"}));

TEST(FreeInput, EndReadDiscardsWhatFollowsTheLastValue) {
  std::istringstream text("7 8\n9\n");
  FreeInput in = MakeFreeInput(text, "console");
  EXPECT_EQ(ReadRecord(in, "w"), (std::vector<double>{7}));
  EXPECT_EQ(ReadRecord(in, "w"), (std::vector<double>{9}));
  EXPECT_EQ(in.lineNumber, 2);
}

}  // namespace
