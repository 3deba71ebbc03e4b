#include "text_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace prep {
namespace {

struct RealCase {
  const char* field;
  ValueStatus status;
  double value;
};

TEST(ParseReal, ReadsNumbersAndTellsMissingFromUnreadable) {
  const CodeSet missing{{"NA", "."}};
  const RealCase cases[] = {
      {"12.5", ValueStatus::ok, 12.5},       {" -3 ", ValueStatus::ok, -3.0},
      {"+2", ValueStatus::ok, 2.0},          {"1e3", ValueStatus::ok, 1000.0},
      {".5", ValueStatus::ok, 0.5},          {"-.25", ValueStatus::ok, -0.25},
      {"", ValueStatus::missing, 0},         {"  ", ValueStatus::missing, 0},
      {"NA", ValueStatus::missing, 0},       {".", ValueStatus::missing, 0},
      {"abc", ValueStatus::not_numeric, 0},  {"inf", ValueStatus::not_numeric, 0},
      {"nan", ValueStatus::not_numeric, 0},  {"-nan", ValueStatus::not_numeric, 0},
      {"1.5kg", ValueStatus::not_numeric, 0}, {"1,5", ValueStatus::not_numeric, 0},
      {"--1", ValueStatus::not_numeric, 0},  {"1e999", ValueStatus::not_numeric, 0},
  };
  for (const auto& c : cases) {
    double value = -777.0;
    EXPECT_EQ(parse_real(c.field, missing, value), c.status) << '"' << c.field << '"';
    if (c.status == ValueStatus::ok) EXPECT_DOUBLE_EQ(value, c.value) << c.field;
    else EXPECT_EQ(value, -777.0) << "an unread field must not change the value: " << c.field;
  }
}

TEST(ParseReal, DecimalCommaWhenAskedAndItsLookalikesOtherwise) {
  const CodeSet missing{{"NA"}};
  const RealCase cases[] = {
      {"28,4", ValueStatus::ok, 28.4},         {"-0,75", ValueStatus::ok, -0.75},
      {"12", ValueStatus::ok, 12.0},           {"1,5e2", ValueStatus::ok, 150.0},
      {"28.4", ValueStatus::not_numeric, 0},   {"1,2,3", ValueStatus::not_numeric, 0},
      {"NA", ValueStatus::missing, 0},
  };
  for (const auto& c : cases) {
    double value = -777.0;
    EXPECT_EQ(parse_real(c.field, missing, value, ','), c.status) << '"' << c.field << '"';
    if (c.status == ValueStatus::ok) {
      EXPECT_EQ(value, c.value) << c.field;
    }
  }
  for (const char* field : {"28,4", " -0,75 ", "1,234"}) EXPECT_TRUE(looks_like_decimal_comma(field)) << field;
  for (const char* field : {"28.4", "1,", ",5", "1,2,3", "a,b", "H02, 2019"})
    EXPECT_FALSE(looks_like_decimal_comma(field)) << field;
}

TEST(FormatReal, ReadsBackExactlyAndNeverUsesExponents) {
  for (double value : {0.1, -3.75, 1e-7, 123456789.125, 1e20, 2.0 / 3.0, -0.0}) {
    const std::string text = format_real(value);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
  EXPECT_EQ(format_real(-0.0), "0");
  EXPECT_EQ(format_real(23.0), "23");
}

struct SplitCase {
  const char* line;
  Separator separator;
  std::vector<std::string> fields;
};

TEST(SplitLine, HandlesEachSeparatorQuotesAndEmptyFields) {
  const SplitCase cases[] = {
      {"a,b , c", Separator::comma, {"a", "b", "c"}},
      {"a,,c,", Separator::comma, {"a", "", "c", ""}},
      {"\"Smith, J\",\"say \"\"hi\"\"\",3", Separator::comma, {"Smith, J", "say \"hi\"", "3"}},
      {"a;b;;d", Separator::semicolon, {"a", "b", "", "d"}},
      {"a\t\tc", Separator::tab, {"a", "", "c"}},
      {"  a  b\tc ", Separator::whitespace, {"a", "b", "c"}},
  };
  LineFields out;
  for (const auto& c : cases) {
    split_line(c.line, c.separator, out);
    std::vector<std::string> got(out.fields.begin(), out.fields.end());
    EXPECT_EQ(got, c.fields) << c.line;
  }
}

TEST(DetectSeparator, MostFrequentOutsideQuotesThenCommaSemicolonTab) {
  EXPECT_EQ(detect_separator("id,herd;x"), Separator::comma);
  EXPECT_EQ(detect_separator("Kuh;\"Betrieb, Jahr\";Milch, kg;Tage"), Separator::semicolon);
  EXPECT_EQ(detect_separator("id;herd\tx"), Separator::semicolon);
  EXPECT_EQ(detect_separator("id\therd"), Separator::tab);
  EXPECT_EQ(detect_separator("id herd  y"), Separator::whitespace);
}

}  // namespace
}  // namespace prep
