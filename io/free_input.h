#pragma once
// Free-format reading shared by the console dialogue and the input files.
//
// One read starts at a new line and takes as many values as it needs.
// Values are separated by blanks, tabs, commas or line ends; a line without
// values is passed over; when the read has its last value, the rest of that
// line is discarded. An empty value between two commas is refused rather
// than skipped, so that a missing value never shifts the ones after it.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

struct FreeInput {
  std::istream* in = nullptr;
  std::string name;          // "data.txt", or "console" for the answers
  std::int64_t lineNumber = 0;  // line of the last value taken (1-based)
  std::string line;          // the current line, reused to avoid allocation
  std::size_t pos = 0;       // next unread character of `line`
  bool lineOpen = false;     // a read is positioned inside `line`
  bool commaPending = false;  // the previous separator on this line was a comma
};

FreeInput MakeFreeInput(std::istream& in, std::string name);

// Takes the next value of the current read, moving on to further lines as
// needed. Returns false at the end of the input. The view stays valid until
// the next call.
bool NextValue(FreeInput& input, std::string_view& value);

// Ends the current read: the rest of the line of its last value is discarded
// and the next read starts on a new line.
void EndRead(FreeInput& input);

// The numbers that follow on the current line, up to the first value that is
// not a number (a remark) or the line's end; the input does not move.
std::int32_t NumbersLeftOnLine(const FreeInput& input);

// Strict conversions of one value; false when the text is not a number of
// that kind (a whole number has no fraction or exponent and fits 32 bits; a
// real number is finite and may have a fraction and an exponent, E or D).
bool ParseWhole(std::string_view text, std::int32_t& value);
bool ParseReal(std::string_view text, double& value);

// Reads one value as a whole or a real number. On failure throws UserError
// with "<where>: expected <what>, found '<text>'" (or "found end of input"),
// where <where> is the input's name and line and <what> describes the field.
// `what` is only called on failure, so describing a field costs nothing.
template <typename Describe>
std::int32_t ReadWhole(FreeInput& input, Describe&& what);
template <typename Describe>
double ReadReal(FreeInput& input, Describe&& what);

// `whole`: the field takes a whole number (its range is then what a long
// run of digits passes).
[[noreturn]] void ThrowReadError(const FreeInput& input, bool atEnd, std::string_view found, const std::string& what,
                                 bool whole = false);

template <typename Describe>
std::int32_t ReadWhole(FreeInput& input, Describe&& what) {
  std::string_view text;
  if (!NextValue(input, text)) ThrowReadError(input, true, {}, what() + " (a whole number)");
  std::int32_t value;
  if (!ParseWhole(text, value)) ThrowReadError(input, false, text, what() + " (a whole number)", true);
  return value;
}

template <typename Describe>
double ReadReal(FreeInput& input, Describe&& what) {
  std::string_view text;
  if (!NextValue(input, text)) ThrowReadError(input, true, {}, what() + " (a number)");
  double value;
  if (!ParseReal(text, value)) ThrowReadError(input, false, text, what() + " (a number)");
  return value;
}
