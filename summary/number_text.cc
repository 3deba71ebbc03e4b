#include "number_text.h"

#include <cmath>
#include <cstdio>

namespace summary {

std::string FormatOrNa(const char* format, double value) {
  if (!std::isfinite(value)) return "NA";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace summary
