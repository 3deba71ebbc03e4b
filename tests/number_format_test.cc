// Number texts of the console, of the per-cycle lines and of "Results.txt".
#include "io/number_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Fixed(double value, int width) {
  std::string out;
  AppendFixed(out, value, width, 4);
  return out;
}

std::string Whole(std::int64_t value, int width) {
  std::string out;
  AppendWhole(out, value, width);
  return out;
}

struct FixedCase {
  double value;
  const char* text;  // 12-character field, 4 decimals
};

TEST(NumberFormat, FixedFieldsOfTwelveFillWithAsterisksWhenTooWide) {
  const FixedCase cases[] = {
      {2.5, "      2.5000"},
      {-0.25, "     -0.2500"},
      {0.0, "      0.0000"},
      {1.23456, "      1.2346"},           // rounded to 4 decimals
      {9999999.9999, "9999999.9999"},     // the widest positive value that fits
      {9999999.99996, "************"},    // rounds up to 10000000.0000
      {10000000.0, "************"},
      {20000000.0, "************"},
      {-999999.9999, "-999999.9999"},     // the sign makes it exactly 12
      {-999999.99996, "************"},    // rounds to -1000000.0000
      {-1000000.0, "************"},
      {1e300, "************"},
  };
  for (const FixedCase& c : cases) EXPECT_EQ(Fixed(c.value, 12), c.text) << c.value;
}

TEST(NumberFormat, WholeFieldsFillWithAsterisksWhenTooWide) {
  EXPECT_EQ(Whole(1, 8), "       1");
  EXPECT_EQ(Whole(99999999, 8), "99999999");
  EXPECT_EQ(Whole(100000000, 8), "********");
  EXPECT_EQ(Whole(-9999999, 8), "-9999999");
  EXPECT_EQ(Whole(-10000000, 8), "********");
}

TEST(NumberFormat, ConsoleWholeNumbersAreRightAlignedInTwelve) {
  EXPECT_EQ(FreeWhole(1), "           1");
  EXPECT_EQ(FreeWhole(60000), "       60000");
  EXPECT_EQ(FreeWhole(-10), "         -10");
  EXPECT_EQ(FreeWhole(2147483647), "  2147483647");
}

struct RealCase {
  double value;
  const char* text;
};

TEST(NumberFormat, ConsoleRealsHaveFifteenSignificantDigits) {
  const RealCase cases[] = {
      {1.5423231959530999, "1.54232319595310"},
      {1.995495201745022, "1.99549520174502"},
      {-2.5, "-2.50000000000000"},
      {0.1, "0.100000000000000"},                    // the smallest fixed magnitude
      {0.09999999999999999, "0.100000000000000"},    // rounds to 0.1 at 15 digits
      {0.0999999999999, "9.99999999999000E-02"},    // below 0.1: exponent
      {0.01, "1.00000000000000E-02"},
      {123456.789, "123456.789000000"},
      {12345678901234.56, "12345678901234.6"},      // below 10^15: still fixed
      {1e15, "1.00000000000000E+15"},
      {-3e20, "-3.00000000000000E+20"},
      {0.0, "0.00000000000000E+00"},
  };
  for (const RealCase& c : cases) EXPECT_EQ(FreeReal(c.value), c.text) << c.value;
}

}  // namespace
