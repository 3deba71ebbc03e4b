#pragma once
// Number formatting shared by the writers: NaN is always written "NA".
#include <string>

namespace summary {

// printf-style format of one double, or "NA" when it is not finite.
std::string FormatOrNa(const char* format, double value);

// `value` to `digits` significant digits in fixed notation ("1.447",
// "0.08370", "478105": a number with more digits before the point keeps
// them all; zeros past the fourth decimal dropped, "0.00065"), or "NA". For the report, where figures of any scale sit
// side by side: four decimals gave 478104.8487 for a large-scale trait.
std::string Significant(double value, int digits);

}  // namespace summary
