/*
 * Turns an equation position back into the name a user knows, trying the mean first, then each
 * effect's column range, then the covariate, additive and permanent blocks in layout order.
 */
#include "model/equation_names.h"

std::string EquationName(const EquationLayout& l, std::int32_t position) {
  if (position == MeanPosition()) return "the overall mean";
  for (std::int32_t j = 1; j <= l.nfix; ++j) {
    const std::int32_t level = position - l.firstColumn[j] + 1;
    if (level >= 1 && level <= l.levelColumns[j]) {
      const char* what = l.kind[j] == EffectKind::kRandom ? "random effect " : "fixed effect ";
      return what + std::to_string(j) + " level " + std::to_string(level);
    }
  }
  // For example, with nfixcol 7 and ncov 1, position 7 is covariate 1.
  if (position <= l.nfixcol) return "covariate " + std::to_string(position - CovariatePosition(l, 0));
  if (position <= l.nfixcol + l.nped) {
    return "the additive genetic effect of animal " + std::to_string(position - l.nfixcol);
  }
  return "the permanent environmental effect of animal " + std::to_string(position - l.nfixcol - l.nped);
}
