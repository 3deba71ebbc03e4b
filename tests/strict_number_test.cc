/*
 * Tests the strict number reading core and the two contracts built on it. ReadNumberText reads a
 * whole text as an int32, a uint64 or a double and returns kNumber, kOutOfRange or kNotNumber;
 * StrictNumber gives the same verdict as an optional. StartsWithTooLarge judges only the leading
 * digits, so an overflowing run counts even when other characters follow. The second table sends
 * the same kind of texts through the free-input readers ParseReal and ParseWhole, which also take
 * a '+', a 'D' exponent and at most 64 characters, and through the option readers, which apply the
 * core unchanged and check a range.
 */
#include "io/strict_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "io/command_line.h"
#include "io/free_input.h"

namespace {

// One text read by the core as each type the programs read.
struct CoreCase {
  const char* text;
  // Expected verdict for each type. "-7" is a number as an int32 but not as an unsigned, and
  // "1e999" overflows only the double reader, because the integer readers reject the exponent
  // outright.
  NumberText asInt32;
  NumberText asUint64;
  NumberText asReal;
};

TEST(StrictNumber, TheWholeTextIsTheNumberOrThereIsNone) {
  using N = NumberText;
  // Boundary rows: 2147483647 is the largest int32 and 2147483648 is one past it;
  // 18446744073709551616 is 2^64, one past the largest uint64.
  const CoreCase cases[] = {
      {"7", N::kNumber, N::kNumber, N::kNumber},
      {"-7", N::kNumber, N::kNotNumber, N::kNumber},
      {"0012", N::kNumber, N::kNumber, N::kNumber},
      {"2147483647", N::kNumber, N::kNumber, N::kNumber},
      {"2147483648", N::kOutOfRange, N::kNumber, N::kNumber},
      {"-2147483649", N::kOutOfRange, N::kNotNumber, N::kNumber},
      {"18446744073709551616", N::kOutOfRange, N::kOutOfRange, N::kNumber},
      {"1.5", N::kNotNumber, N::kNotNumber, N::kNumber},
      {"1e3", N::kNotNumber, N::kNotNumber, N::kNumber},
      {"-.5", N::kNotNumber, N::kNotNumber, N::kNumber},
      {"1e999", N::kNotNumber, N::kNotNumber, N::kOutOfRange},
      // What the core leaves to its callers: a '+', blanks, a Fortran exponent.
      {"+1", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {" 1", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"1 ", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"1D2", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      // Never numbers.
      {"", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"-", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"1x", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"99999999999999999999x", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"0x10", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"inf", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"-infinity", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"nan", N::kNotNumber, N::kNotNumber, N::kNotNumber},
      {"1,5", N::kNotNumber, N::kNotNumber, N::kNotNumber},
  };
  for (const CoreCase& c : cases) {
    // The starting values are not zero, so a reader that wrote anything on failure would show up
    // in the checks below.
    std::int32_t whole = -1;
    std::uint64_t unsignedWhole = 1;
    double real = -1.0;
    EXPECT_EQ(ReadNumberText(c.text, whole), c.asInt32) << '"' << c.text << '"';
    EXPECT_EQ(ReadNumberText(c.text, unsignedWhole), c.asUint64) << '"' << c.text << '"';
    EXPECT_EQ(ReadNumberText(c.text, real), c.asReal) << '"' << c.text << '"';
    // A text that is not a number leaves the value alone.
    if (c.asInt32 != N::kNumber) {
      EXPECT_EQ(whole, -1) << c.text;
    }
    if (c.asReal != N::kNumber) {
      EXPECT_EQ(real, -1.0) << c.text;
    }
    // Out-of-range text counts as no value, just like text that is not a number.
    EXPECT_EQ(StrictNumber<double>(c.text).has_value(), c.asReal == N::kNumber) << c.text;
  }
  // The most negative int64 must read, even though its digits alone exceed the int64 maximum.
  EXPECT_EQ(StrictNumber<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(StrictNumber<double>("120e-1"), 12.0);
  EXPECT_EQ(StrictNumber<double>("0.1"), 0.1);  // the nearest double, as every reader gives it
}

TEST(StrictNumber, TooLargeIsToldEvenWithTextAfterIt) {
  EXPECT_TRUE(StartsWithTooLarge<std::uint64_t>("18446744073709551616"));
  // The digits before the 'x' already overflow, and that is reported even though the whole text is
  // not a number.
  EXPECT_TRUE(StartsWithTooLarge<std::uint64_t>("99999999999999999999x"));
  EXPECT_FALSE(StartsWithTooLarge<std::uint64_t>("18446744073709551615"));
  // Only a leading run of digits is judged, so a text that does not start with digits is never too
  // large.
  EXPECT_FALSE(StartsWithTooLarge<std::uint64_t>("x99999999999999999999"));
  EXPECT_FALSE(StartsWithTooLarge<std::uint64_t>(""));
}

// The same texts through the contracts built on the core: free input (a '+',
// a Fortran exponent, at most 64 characters) and option values (the core as
// it is, in a range).
struct ContractCase {
  std::string text;
  std::optional<double> freeReal;
  std::optional<std::int32_t> freeWhole;
  std::optional<double> option;
  // "-3" and "101" fall outside this range and give no value, while the free whole reader accepts
  // both.
  std::optional<std::int64_t> wholeOption;  // in 0 .. 100
};

TEST(StrictNumber, EachContractAddsOnlyItsOwnRule) {
  // "1." plus 62 zeros is exactly 64 characters, the free-input limit; one more zero makes 65,
  // which free input rejects but the option reader still reads as 1.
  const std::string longest = "1." + std::string(62, '0');
  const ContractCase cases[] = {
      {"12", 12.0, 12, 12.0, 12},
      {"+12", 12.0, 12, std::nullopt, std::nullopt},
      {"1.2D1", 12.0, std::nullopt, std::nullopt, std::nullopt},
      {"1.2e1", 12.0, std::nullopt, 12.0, std::nullopt},
      {"-3", -3.0, -3, -3.0, std::nullopt},
      {"101", 101.0, 101, 101.0, std::nullopt},
      {"++1", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {longest, 1.0, std::nullopt, 1.0, std::nullopt},
      {longest + "0", std::nullopt, std::nullopt, 1.0, std::nullopt},
  };
  for (const ContractCase& c : cases) {
    double real = 0.0;
    std::int32_t whole = 0;
    // Each bool-and-out-parameter reader is turned into an optional, so a rejected text compares
    // as nullopt whatever the reader left in the variable.
    EXPECT_EQ(ParseReal(c.text, real) ? std::optional<double>(real) : std::nullopt, c.freeReal) << c.text;
    EXPECT_EQ(ParseWhole(c.text, whole) ? std::optional<std::int32_t>(whole) : std::nullopt, c.freeWhole) << c.text;
    EXPECT_EQ(NumberOptionValue(c.text), c.option) << c.text;
    EXPECT_EQ(WholeOptionValue(c.text, 0, 100), c.wholeOption) << c.text;
  }
}

}  // namespace
