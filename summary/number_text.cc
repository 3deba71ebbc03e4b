/*
 * Turns doubles into report text, writing any non-finite value as NA.
 */
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace summary {

std::string Significant(double value, int digits) {
  if (!std::isfinite(value)) return "NA";
  if (value == 0.0) return "0";
  const int magnitude = int(std::floor(std::log10(std::abs(value))));
  // Chooses the number of decimals so that digits count from the leading digit. 0.0837 at 4 digits
  // has magnitude -2 and gets 5 decimals, giving 0.08370. 478104.85 has magnitude 5, so its -2 is
  // clamped to 0, giving 478105.
  const int decimals = std::clamp(digits - 1 - magnitude, 0, 15);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  // Zeros past the fourth decimal say nothing of draws written with four.
  std::string text = buffer;
  // 0.000650 at 3 digits prints with 6 decimals and loses one zero, giving 0.00065. Zeros within
  // the first four decimals stay.
  for (int d = decimals; d > 4 && text.back() == '0'; --d) text.pop_back();
  return text;
}

std::string FormatOrNa(const char* format, double value) {
  if (!std::isfinite(value)) return "NA";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace summary
