#pragma once
// How the levels of the fixed effects are coded in their L - 1 columns.
//
// Effect coding (the default): level m < L codes +1 in column m, the last
// level -1 in every column, so the levels of an effect sum to zero. Every
// record at the last level meets every column of its effect, and the
// effect's own block of the equations is full: a sweep takes levels^2 steps
// for it.
//
// Reference coding (--fixed-coding reference): level m < L codes +1 in
// column m and the last level nothing (its effect is 0), so each effect's
// own block is diagonal and a sweep takes one step per level. The model is
// the same; only its fixed part is parameterised differently. Every sample
// is turned back into effect-coded parameters before it is reported
// (sampler/report_vector.h), so the outputs keep their meaning.
#include <optional>
#include <string_view>

enum class FixedCoding { kEffect, kReference };

// The option's value for a coding, and the coding of a value (none when the
// value names no coding).
inline std::string_view FixedCodingName(FixedCoding coding) {
  return coding == FixedCoding::kReference ? "reference" : "effect";
}
inline std::optional<FixedCoding> FixedCodingNamed(std::string_view name) {
  if (name == "effect") return FixedCoding::kEffect;
  if (name == "reference") return FixedCoding::kReference;
  return std::nullopt;
}
