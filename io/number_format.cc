/*
 * Formats numbers either as free console texts or into fixed-width fields; a fixed-width text
 * longer than its field is replaced by asterisks.
 */
#include "io/number_format.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

std::string FreeWhole(std::int64_t value) {
  std::string out;
  AppendWhole(out, value, 12);
  return out;
}

std::string FreeReal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.14e", value);
  const char* e = text;
  while (*e && *e != 'e') ++e;
  // The exponent comes from the text already rounded to 15 significant digits, so
  // 0.09999999999999999 prints as 1.00000000000000e-01 and gives -1.
  const int exponent = *e ? std::atoi(e + 1) : 0;
  if (value != 0.0 && exponent >= -1 && exponent <= 14) {
    // 14 - exponent decimals keep 15 significant digits: 123.4 has exponent 2 and gets 12
    // decimals. Zero always takes the exponent form.
    std::snprintf(text, sizeof text, "%.*f", 14 - exponent, value);
  } else {
    std::snprintf(text, sizeof text, "%.14E", value);
  }
  return text;
}

std::string ExactReal(double value) {
  // The shortest text that reads back as `value`: 28.8637 as the user wrote
  // it, not 28.863700000000001.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

void AppendFixed(std::string& out, double value, int width, int decimals) {
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  // A negative length means snprintf could not format the value at all.
  if (length < 0 || length > width) {
    out.append(static_cast<std::size_t>(width), '*');
  } else {
    out.append(text, static_cast<std::size_t>(length));
  }
}

void AppendWhole(std::string& out, std::int64_t value, int width) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(value));
  if (length < 0 || length > width) {
    out.append(static_cast<std::size_t>(width), '*');
  } else {
    out.append(text, static_cast<std::size_t>(length));
  }
}
