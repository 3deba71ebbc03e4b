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

// The level whose records code -1 in every column of the effect: its last
// level `lastLevel` (as answered) where that codes every column and is a
// whole number a record can hold; 0 where no level does. A level read
// equals it exactly when it equals `lastLevel` as a double.
inline std::int32_t EveryColumnLevel(EffectKind kind, FixedCoding coding, double lastLevel) {
  if (!LastLevelCodesEveryColumn(kind, coding)) return 0;
  const bool whole = lastLevel >= 1.0 && lastLevel <= 2147483647.0 && std::trunc(lastLevel) == lastLevel;
  return whole ? static_cast<std::int32_t>(lastLevel) : 0;
}

// Calls visit(m, x) for the non-zero coded values x of a record at `level`
// in columns m = 1 .. columns of the effect, in increasing m: its own
// column, decided first as most records' case, or every column at
// `everyColumnLevel` (EveryColumnLevel; 0 for none).
template <typename Visit>
void CodeNonZeroLevel(std::int32_t level, std::int32_t columns, std::int32_t everyColumnLevel, Visit&& visit) {
  // level - 1 < columns as unsigned: 1 <= level <= columns in one comparison
  // (columns is never negative).
  if (std::uint32_t(level) - 1u < std::uint32_t(columns)) [[likely]] {
    visit(level, 1.0);
  } else if (level == everyColumnLevel && everyColumnLevel != 0) {
    for (std::int32_t m = 1; m <= columns; ++m) visit(m, -1.0);
  }
}

// Calls visit(m, x) for the coded value x of a record at `level` in column
// m = 1 .. columns of the effect, in increasing m; a level outside 1 .. L
// codes 0 everywhere. With NonZeroOnly the columns whose value is 0 are
// passed over.
template <bool NonZeroOnly, typename Visit>
void CodeLevel(EffectKind kind, FixedCoding coding, std::int32_t level, double lastLevel, std::int32_t columns,
               Visit&& visit) {
  if constexpr (NonZeroOnly) {
    CodeNonZeroLevel(level, columns, EveryColumnLevel(kind, coding, lastLevel), visit);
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
