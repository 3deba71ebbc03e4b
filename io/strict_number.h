#pragma once
// The one strict reading of a number's text: the whole text is the number,
// in the form std::from_chars reads (no blank, no '+', no "0x"), or there is
// no number. A real number is finite: "inf" and "nan" are not numbers here.
// Every reader of numbers builds its own contract on these (free input's
// '+' and Fortran exponent, repgibbs-prep's missing codes and decimal comma,
// "NA" in Solutions.txt, the ranges of options), so that what a number is
// has one definition.
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

enum class NumberText {
  kNumber,      // the whole text is a number that the type holds
  kOutOfRange,  // the whole text is a number too large (or, for a real, too small) for the type
  kNotNumber,   // anything else
};

// Reads all of `text` as a T (an integer type or double); `value` is set only
// for kNumber.
template <typename T>
NumberText ReadNumberText(std::string_view text, T& value) {
  static_assert(std::is_integral_v<T> || std::is_same_v<T, double>);
  const char* end = text.data() + text.size();
  T read{};
  const auto [stop, error] = std::from_chars(text.data(), end, read);
  if (stop != end) return NumberText::kNotNumber;
  if (error == std::errc::result_out_of_range) return NumberText::kOutOfRange;
  if (error != std::errc()) return NumberText::kNotNumber;
  if constexpr (std::is_same_v<T, double>) {
    if (!std::isfinite(read)) return NumberText::kNotNumber;
  }
  value = read;
  return NumberText::kNumber;
}

// The number `text` is, or nothing.
template <typename T>
std::optional<T> StrictNumber(std::string_view text) {
  T value{};
  if (ReadNumberText(text, value) != NumberText::kNumber) return std::nullopt;
  return value;
}

// Whether `text` begins with a whole number too large for the integer type
// T, whatever follows it (a message can then say "too large").
template <typename T>
bool StartsWithTooLarge(std::string_view text) {
  static_assert(std::is_integral_v<T>);
  T value{};
  return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range;
}
