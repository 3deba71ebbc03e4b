#pragma once
// Number formatting shared by the writers: NaN is always written "NA".
#include <string>

namespace summary {

// printf-style format of one double, or "NA" when it is not finite.
std::string FormatOrNa(const char* format, double value);

}  // namespace summary
