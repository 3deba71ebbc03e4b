#include "io/free_input.h"

#include <algorithm>
#include <cstdint>

#include "io/file_error.h"
#include "io/user_error.h"
#include "io/short_value.h"
#include "io/strict_number.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsSeparator(char c) { return IsBlank(c) || c == ','; }

// A number longer than this is refused unread (a stray run of digits, a
// line of garbage) and the message says so.
constexpr std::size_t kLongestNumber = 64;

bool NumberCharacters(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789+-.eEdD") == std::string_view::npos;
}

// A number that is well written but out of range for its kind says so: the
// reader would otherwise seem to refuse a good number.
std::string OutOfRange(std::string_view found, bool whole) {
  if (!whole && found.size() > kLongestNumber && NumberCharacters(found))
    return " (longer than the " + std::to_string(kLongestNumber) + " characters a number may have here)";
  std::string_view digits = found;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
  if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::int64_t magnitude = 0;
    const bool tooLarge =
        ReadNumberText(digits, magnitude) == NumberText::kOutOfRange || magnitude > 2147483647;
    return tooLarge ? " (too large: whole numbers here run from -2147483648 to 2147483647)" : "";
  }
  double real = 0.0;
  if (ReadNumberText(found, real) == NumberText::kOutOfRange)
    return " (out of the range of a double, about 1e-308 to 1e308 in size)";
  return "";
}

}  // namespace

FreeInput MakeFreeInput(std::istream& in, std::string name) {
  FreeInput input;
  input.in = &in;
  input.name = std::move(name);
  return input;
}

bool NextValue(FreeInput& input, std::string_view& value) {
  for (;;) {
    if (!input.lineOpen) {
      if (!std::getline(*input.in, input.line)) return false;
      ++input.lineNumber;
      input.pos = 0;
      input.lineOpen = true;
      input.commaPending = false;
    }
    const char* text = input.line.data();
    const std::size_t size = input.line.size();
    std::size_t p = input.pos;
    while (p < size && IsSeparator(text[p])) {
      if (text[p] == ',') {
        if (input.commaPending) {
          // Two commas with nothing between them: an empty value.
          input.pos = p + 1;
          value = std::string_view();
          return true;
        }
        input.commaPending = true;
      }
      ++p;
    }
    if (p == size) {
      input.lineOpen = false;
      continue;
    }
    const std::size_t start = p;
    while (p < size && !IsSeparator(text[p])) ++p;
    input.pos = p;
    input.commaPending = false;
    value = std::string_view(text + start, p - start);
    return true;
  }
}

void EndRead(FreeInput& input) { input.lineOpen = false; }

std::int32_t NumbersLeftOnLine(const FreeInput& input) {
  if (!input.lineOpen) return 0;
  const std::string_view line(input.line);
  std::int32_t count = 0;
  for (std::size_t p = input.pos;;) {
    while (p < line.size() && IsSeparator(line[p])) ++p;
    if (p == line.size()) return count;
    const std::size_t start = p;
    while (p < line.size() && !IsSeparator(line[p])) ++p;
    double value = 0.0;
    if (!ParseReal(line.substr(start, p - start), value)) return count;
    ++count;
  }
}

bool ParseWhole(std::string_view text, std::int32_t& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return ReadNumberText(text, value) == NumberText::kNumber;
}

bool ParseReal(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.size() > kLongestNumber) return false;
  // Only digits, signs, a point and an exponent letter make a number here:
  // this keeps out "inf", "nan" and hexadecimal forms.
  char buffer[kLongestNumber];
  std::size_t n = 0;
  for (char c : text) {
    if (c == 'd' || c == 'D') c = 'e';  // Fortran-style exponent, 1.2D1
    const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!allowed) return false;
    buffer[n++] = c;
  }
  return ReadNumberText(std::string_view(buffer, n), value) == NumberText::kNumber;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void ThrowReadError(const FreeInput& input, bool atEnd, std::string_view found, const std::string& what, bool whole) {
  std::string message;
  if (atEnd) {
    message =
        FileOnly(input.name) + "expected " + what + ", found the end of " +
        (input.name == "console" ? std::string("the input") : "the file") +
        (input.lineNumber > 0 ? " after line " + std::to_string(input.lineNumber) : std::string(" (it is empty)"));
  } else if (found.starts_with(kByteOrderMark)) {
    // Editors on Windows put an invisible byte order mark before the first
    // value; quoted as it is, the message would seem to show a good number.
    found.remove_prefix(kByteOrderMark.size());
    message = FileLine(input.name, input.lineNumber) + "expected " + what +
              ", found a byte order mark (an invisible mark some editors put at the start of a file) before '" +
              ShortValue(found) + "'; save the file as plain text without it";
  } else {
    message = FileLine(input.name, input.lineNumber) + "expected " + what + ", found " +
              (found.empty() ? std::string("an empty value between two commas") : "'" + ShortValue(found) + "'") +
              OutOfRange(found, whole);
  }
  throw UserError(message);
}
