/*
 * Sorts by bit key only when equal draws are bit-identical (no NaN, no -0); otherwise falls back
 * to std::sort.
 */
#include "sort_draws.h"

#include <cmath>

namespace summary {

void SortDraws(std::span<double> draws) {
  const bool byKey =
      std::none_of(draws.begin(), draws.end(), [](double v) { return std::isnan(v) || (v == 0.0 && std::signbit(v)); });
  if (byKey)
    SortByKey(draws.data(), draws.data() + draws.size(), OrderedKey);
  else
    std::sort(draws.begin(), draws.end());
}

}  // namespace summary
