#pragma once
// Where every effect sits in the equations. Positions are 1-based:
//   1                              the overall mean
//   2 .. nfixcol - ncov            the columns of the effects, effect by
//                                  effect: levels 1 .. nlev - 1 of a fixed
//                                  effect (coded as model/fixed_coding.h
//                                  says), 1 .. nlev of a random one
//                                  (model/effect_kind.h)
//   nfixcol - ncov + 1 .. nfixcol  covariates
//   nfixcol + a                    additive genetic effect of pedigree animal a
//   nfixcol + nped + a             permanent environmental effect of animal a
//                                  with records (a = 1 .. nanimdata)
#include <cstdint>
#include <vector>

#include "model/effect_kind.h"
#include "model/fixed_coding.h"
#include "model/run_settings.h"

struct EquationLayout {
  std::int32_t nfix = 0;
  std::int32_t ncov = 0;
  std::int32_t nped = 0;
  std::int32_t nanimdata = 0;
  std::int32_t nfixcol = 0;
  std::int32_t neq = 0;
  std::int32_t nrep = 0;
  std::int32_t nlabel = 0;
  // firstColumn[i]: position of level 1 of fixed effect i (1-based; [0] unused).
  // levelColumns[i]: its number of columns (EffectColumns of its kind).
  // kind[i]: how it enters the equations.
  std::vector<std::int32_t> firstColumn;
  std::vector<std::int32_t> levelColumns;
  std::vector<EffectKind> kind;
  // The coding of every fixed effect's levels.
  FixedCoding fixedCoding = FixedCoding::kEffect;
  // The random effects, in increasing order: random effect r (0-based) is
  // fixed effect randomEffects[r], with variance number r.
  std::vector<std::int32_t> randomEffects;
};

EquationLayout MakeEquationLayout(const RunSettings& settings, const DerivedCounts& counts,
                                  FixedCoding fixedCoding = FixedCoding::kEffect);

inline std::int32_t MeanPosition() { return 1; }
inline std::int32_t LevelPosition(const EquationLayout& l, std::int32_t effect, std::int32_t level) {
  return l.firstColumn[effect] + level - 1;
}
inline std::int32_t CovariatePosition(const EquationLayout& l, std::int32_t k) {
  return l.nfixcol - l.ncov + k;
}
inline std::int32_t AdditivePosition(const EquationLayout& l, std::int32_t animal) { return l.nfixcol + animal; }
inline std::int32_t PermanentPosition(const EquationLayout& l, std::int32_t animal) {
  return l.nfixcol + l.nped + animal;
}
