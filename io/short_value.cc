#include "io/short_value.h"

// Values up to 48 characters are returned whole; longer ones keep their first 32 characters plus
// their length.
std::string ShortValue(std::string_view value) {
  constexpr std::size_t kShown = 32, kWhole = 48;
  if (value.size() <= kWhole) return std::string(value);
  return std::string(value.substr(0, kShown)) + "... (" + std::to_string(value.size()) + " characters)";
}
