#pragma once
// A figure that the draws at hand cannot give (too few draws, no spread) is
// NaN; every writer prints it as "NA".
#include <limits>

namespace summary {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace summary
