#pragma once
// Number texts of the console and of "Results.txt".
#include <cstdint>
#include <string>

// A whole number right-aligned in a field of 12 characters, as it follows a
// text on a console line.
std::string FreeWhole(std::int64_t value);

// A double with 15 significant digits: fixed notation when its magnitude,
// after rounding to 15 digits, lies from 0.1 up to below 10^15, and with a
// decimal exponent (1.00000000000000E-02) otherwise.
std::string FreeReal(double value);

// The shortest text that reads back as exactly `value` (28.8637, 1e-04,
// 1234567), for messages that quote a number from the input.
std::string ExactReal(double value);

// Appends `value` right-aligned in `width` characters, fixed notation with
// `decimals` decimals. A text that does not fit fills the field with
// asterisks; the caller goes on.
void AppendFixed(std::string& out, double value, int width, int decimals);

// Appends a whole number right-aligned in `width` characters, or `width`
// asterisks when it does not fit.
void AppendWhole(std::string& out, std::int64_t value, int width);
