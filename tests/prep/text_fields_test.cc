/*
 * Tests prep's text helpers for single fields and lines. ParseReal is checked with missing-value
 * codes and an optional decimal comma. ParseWhole is checked for whole numbers, and two detectors
 * for decimal commas and thousands grouping. FormatReal's output must read back through the global
 * ParseReal, and the file also covers SplitLine and DetectSeparator. Each test loops over a table
 * of cases and echoes the field in its failure message, so a failing row can be found without a
 * debugger.
 */
#include "text_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "io/free_input.h"

namespace prep {
namespace {

// One row of a ParseReal table; value is compared only when status is kOk, and is 0 as a
// placeholder otherwise.
struct RealCase {
  const char* field;
  ValueStatus status;
  double value;
};

TEST(ParseReal, ReadsNumbersAndTellsMissingFromUnreadable) {
  // The code "." makes a lone dot missing, yet ".5" still parses. So a code must match the whole
  // field, not a prefix of it.
  const CodeSet missing{{"NA", "."}};
  // inf, nan and -nan are refused as not numeric, and so is "1e999", whose value overflows a
  // double. "1,5" is refused because the default decimal mark is the point.
  const RealCase cases[] = {
      {"12.5", ValueStatus::kOk, 12.5},       {" -3 ", ValueStatus::kOk, -3.0},
      {"+2", ValueStatus::kOk, 2.0},          {"1e3", ValueStatus::kOk, 1000.0},
      {".5", ValueStatus::kOk, 0.5},          {"-.25", ValueStatus::kOk, -0.25},
      {"", ValueStatus::kMissing, 0},         {"  ", ValueStatus::kMissing, 0},
      {"NA", ValueStatus::kMissing, 0},       {".", ValueStatus::kMissing, 0},
      {"abc", ValueStatus::kNotNumeric, 0},   {"inf", ValueStatus::kNotNumeric, 0},
      {"nan", ValueStatus::kNotNumeric, 0},   {"-nan", ValueStatus::kNotNumeric, 0},
      {"1.5kg", ValueStatus::kNotNumeric, 0}, {"1,5", ValueStatus::kNotNumeric, 0},
      {"--1", ValueStatus::kNotNumeric, 0},   {"1e999", ValueStatus::kNotNumeric, 0},
  };
  for (const auto& c : cases) {
    // The sentinel -777 shows that a field read as missing or not numeric leaves the output
    // untouched.
    double value = -777.0;
    EXPECT_EQ(ParseReal(c.field, missing, value), c.status) << '"' << c.field << '"';
    if (c.status == ValueStatus::kOk)
      EXPECT_DOUBLE_EQ(value, c.value) << c.field;
    else
      EXPECT_EQ(value, -777.0) << "an unread field must not change the value: " << c.field;
  }
}

TEST(ParseReal, DecimalCommaWhenAskedAndItsLookalikesOtherwise) {
  const CodeSet missing{{"NA"}};
  const RealCase cases[] = {
      {"28,4", ValueStatus::kOk, 28.4},   {"-0,75", ValueStatus::kOk, -0.75},    {"12", ValueStatus::kOk, 12.0},
      {"1,5e2", ValueStatus::kOk, 150.0}, {"28.4", ValueStatus::kNotNumeric, 0}, {"1,2,3", ValueStatus::kNotNumeric, 0},
      {"NA", ValueStatus::kMissing, 0},
  };
  for (const auto& c : cases) {
    double value = -777.0;
    // With ',' as the decimal mark, the point becomes the foreign mark, so "28.4" is not numeric,
    // while an exponent still works: "1,5e2" gives 150.
    EXPECT_EQ(ParseReal(c.field, missing, value, ','), c.status) << '"' << c.field << '"';
    if (c.status == ValueStatus::kOk) {
      // Exact equality: "28,4" must yield the same double as the literal 28.4.
      EXPECT_EQ(value, c.value) << c.field;
    }
  }
  // A single comma with digits on both sides counts, blanks around the field allowed; "1,234"
  // counts too, though it could be grouping.
  for (const char* field : {"28,4", " -0,75 ", "1,234"}) EXPECT_TRUE(LooksLikeDecimalComma(field)) << field;
  // A comma at either end, two commas, letters, or a blank after the comma ("H02, 2019") rule out
  // a decimal comma.
  for (const char* field : {"28.4", "1,", ",5", "1,2,3", "a,b", "H02, 2019"})
    EXPECT_FALSE(LooksLikeDecimalComma(field)) << field;
}

// Identifiers and column positions: a whole number 0 or more, blanks and a
// '+' allowed around it; anything else (a sign, a fraction) is a name.
TEST(ParseWhole, NonNegativeWholeNumbersWithBlanksAroundThem) {
  struct Case {
    const char* text;
    std::optional<long long> value;
  };
  // The edge is the long long maximum: 9223372036854775807 reads, one more overflows and is
  // refused. Zero is accepted but "-1" is not, and hex, exponents and a doubled '+' are refused.
  const Case cases[] = {
      {"12", 12},          {" 7 ", 7},          {"+3", 3},          {"0", 0},
      {"9223372036854775807", 9223372036854775807LL},               {"9223372036854775808", std::nullopt},
      {"-1", std::nullopt}, {"1.0", std::nullopt}, {"1e2", std::nullopt}, {"", std::nullopt},
      {"+", std::nullopt}, {"++3", std::nullopt}, {"12a", std::nullopt}, {"0x1F", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWhole(c.text), c.value) << '"' << c.text << '"';
}

// The mark that is not the decimal point is taken as the grouping mark. A decimal part or a second
// group proves grouping; a single group of three ("7,234") stays ambiguous. Groups of other
// widths, a trailing decimal mark or trailing letters give kNone.
TEST(LooksLikeThousandsGrouping, GroupsOfThreeInTheOtherMark) {
  struct Case {
    const char* field;
    char decimalPoint;
    GroupingLook look;
  };
  const Case cases[] = {
      {"8,234.5", '.', GroupingLook::kGrouped},    {"-1,234,567", '.', GroupingLook::kGrouped},
      {"7,234", '.', GroupingLook::kAmbiguous},    {"1.234,5", ',', GroupingLook::kGrouped},
      {"1.234", ',', GroupingLook::kAmbiguous},    {"28,4", '.', GroupingLook::kNone},
      {"1234,567", '.', GroupingLook::kNone},      {"1,23.5", '.', GroupingLook::kNone},
      {"1,234.", '.', GroupingLook::kNone},        {"NA", '.', GroupingLook::kNone},
      {"1,234.5kg", '.', GroupingLook::kNone},     {"12.5", ',', GroupingLook::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeThousandsGrouping(c.field, c.decimalPoint), c.look) << c.field;
}

// Read back by repgibbs's own reader: prep must never write a value that
// the program refuses (a 71-digit 1e70 did) or reads as another double.
TEST(FormatReal, ReadsBackExactlyInPlainFormExceptWhereThatIsTooLongForRepgibbs) {
  struct Case {
    double value;
    bool exponentForm;
  };
  const Case cases[] = {
      {0.1, false},   {-3.75, false},   {1e-7, false},   {123456789.125, false}, {1e20, false},
      {2.0 / 3.0, false}, {-0.0, false}, {1e63, false},  {1e70, true},          {-1e70, true},
      {1e-310, true}, {4.9e-324, true}, {1.7976931348623157e308, true},         {1.2345678901234567e-50, true},
  };
  // Plain form holds up to 1e63. 1e70, subnormals such as 1e-310 and values near the double limits
  // switch to exponent form.
  for (const Case& c : cases) {
    const std::string text = FormatReal(c.value);
    EXPECT_EQ(text.find_first_of("eE") != std::string::npos, c.exponentForm) << text;
    double back = -777.0;
    // The global ::ParseReal, not prep's, is the reader whose acceptance matters here.
    EXPECT_TRUE(::ParseReal(text, back)) << text;
    // For -0.0 the text is "0", and this still passes because 0.0 == -0.0 compares equal.
    EXPECT_EQ(back, c.value) << text;
  }
  EXPECT_EQ(FormatReal(-0.0), "0");
  EXPECT_EQ(FormatReal(23.0), "23");
  EXPECT_EQ(FormatReal(1e70), "1e+70");
}

struct SplitCase {
  const char* line;
  Separator separator;
  std::vector<std::string> fields;
};

TEST(SplitLine, HandlesEachSeparatorQuotesAndEmptyFields) {
  // Blanks around comma fields are trimmed, a trailing comma adds an empty field, and doubled
  // quotes inside quotes become one. Tabs keep empty fields, while whitespace collapses runs and
  // ignores blanks at the ends.
  const SplitCase cases[] = {
      {"a,b , c", Separator::kComma, {"a", "b", "c"}},
      {"a,,c,", Separator::kComma, {"a", "", "c", ""}},
      {"\"Smith, J\",\"say \"\"hi\"\"\",3", Separator::kComma, {"Smith, J", "say \"hi\"", "3"}},
      {"a;b;;d", Separator::kSemicolon, {"a", "b", "", "d"}},
      {"a\t\tc", Separator::kTab, {"a", "", "c"}},
      {"  a  b\tc ", Separator::kWhitespace, {"a", "b", "c"}},
  };
  // One LineFields is reused for every case, so each SplitLine call must replace the previous
  // line's fields rather than append; they are copied into strings for comparison.
  LineFields out;
  for (const auto& c : cases) {
    SplitLine(c.line, c.separator, out);
    std::vector<std::string> got(out.fields.begin(), out.fields.end());
    EXPECT_EQ(got, c.fields) << c.line;
  }
}

TEST(DetectSeparator, MostFrequentOutsideQuotesThenCommaSemicolonTab) {
  // One comma and one semicolon tie, and the tie goes to the comma.
  EXPECT_EQ(DetectSeparator("id,herd;x"), Separator::kComma);
  // One comma sits inside quotes and is not counted, so there is one comma against three
  // semicolons.
  EXPECT_EQ(DetectSeparator("Kuh;\"Betrieb, Jahr\";Milch, kg;Tage"), Separator::kSemicolon);
  // A tie between semicolon and tab goes to the semicolon.
  EXPECT_EQ(DetectSeparator("id;herd\tx"), Separator::kSemicolon);
  EXPECT_EQ(DetectSeparator("id\therd"), Separator::kTab);
  // With no comma, semicolon or tab the line splits on whitespace.
  EXPECT_EQ(DetectSeparator("id herd  y"), Separator::kWhitespace);
}

}  // namespace
}  // namespace prep
