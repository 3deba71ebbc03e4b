#pragma once
// How each effect of the dialogue (a "fixed effect" there, one level per
// record in data.txt) enters the equations. Everything that depends on it is
// decided here: how many columns the effect has and how a record's level is
// coded in them. A fixed effect's coding is the run's (model/fixed_coding.h);
// a random effect is coded the same way under either.
#include <cmath>
#include <cstdint>

#include "model/fixed_coding.h"

enum class EffectKind {
  // Fixed: L - 1 columns, level m < L codes +1 in column m, the last level
  // -1 in every column (effect coding) or nothing (reference coding).
  kFixed,
  // Random, its levels independent N(0, V) with a variance of its own: L
  // columns, level m codes +1 in column m; every level is reported as drawn.
  kRandom,
};

// The columns of an effect with `levels` levels (as answered, truncated
// toward zero; none below 1).
inline std::int32_t EffectColumns(EffectKind kind, double levels) {
  const double columns = std::trunc(kind == EffectKind::kRandom ? levels : levels - 1.0);
  return columns > 0 ? static_cast<std::int32_t>(columns) : 0;
}

// The levels an effect reports from its `columns` columns.
inline std::int32_t ReportedLevels(EffectKind kind, std::int32_t columns) {
  return kind == EffectKind::kRandom ? columns : columns + 1;
}

// Whether a record at the last level codes a value in every column of the
// effect (so the effect's own block of the equations is full, not diagonal):
// only for a fixed effect under effect coding.
inline bool LastLevelCodesEveryColumn(EffectKind kind, FixedCoding coding) {
  return kind == EffectKind::kFixed && coding == FixedCoding::kEffect;
}

// Calls visit(m, x) for the coded value x of a record at `level` in column
// m = 1 .. columns of the effect, in increasing m; a level outside 1 .. L
// codes 0 everywhere. With NonZeroOnly the columns whose value is 0 are
// passed over.
template <bool NonZeroOnly, typename Visit>
void CodeLevel(EffectKind kind, FixedCoding coding, std::int32_t level, double lastLevel, std::int32_t columns,
               Visit&& visit) {
  // A level in 1 .. columns codes its own column alone: decided first, as
  // it is most records' case, before the comparison with the last level.
  if constexpr (NonZeroOnly) {
    if (level >= 1 && level <= columns) {
      visit(level, 1.0);
    } else if (LastLevelCodesEveryColumn(kind, coding) && double(level) == lastLevel) {
      for (std::int32_t m = 1; m <= columns; ++m) visit(m, -1.0);
    }
    return;
  }
  const bool codesAll = LastLevelCodesEveryColumn(kind, coding) && double(level) == lastLevel;
  for (std::int32_t m = 1; m <= columns; ++m) {
    double x = 0.0;
    if (level == m) {
      x = 1.0;
    } else if (codesAll) {
      x = -1.0;
    }
    visit(m, x);
  }
}
