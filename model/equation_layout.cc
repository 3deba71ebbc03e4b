/*
 * Builds the equation layout from the settings and derived counts, copying the counts and placing
 * each effect's columns one after another from position 2.
 */
#include "model/equation_layout.h"

EquationLayout MakeEquationLayout(const RunSettings& settings, const DerivedCounts& counts, FixedCoding fixedCoding) {
  EquationLayout l;
  l.fixedCoding = fixedCoding;
  l.nfix = settings.nfix;
  l.ncov = settings.ncov;
  l.nped = settings.nped;
  l.nanimdata = settings.nanimdata;
  l.nfixcol = counts.nfixcol;
  l.neq = counts.neq;
  l.nrep = counts.nrep;
  l.nlabel = counts.nlabel;
  const std::size_t n = settings.nfix > 0 ? static_cast<std::size_t>(settings.nfix) : 0;
  l.firstColumn.assign(n + 1, 0);
  l.levelColumns.assign(n + 1, 0);
  l.kind.assign(n + 1, EffectKind::kFixed);
  // Position 1 is the overall mean. For example, two fixed effects with 3 and 4 levels get columns
  // 2 to 3 and 4 to 6.
  std::int32_t next = 2;
  for (std::size_t i = 1; i <= n; ++i) {
    l.kind[i] = KindOf(settings, std::int32_t(i));
    l.firstColumn[i] = next;
    l.levelColumns[i] = EffectColumns(l.kind[i], settings.nlev[i - 1]);
    next += l.levelColumns[i];
  }
  l.randomEffects = RandomEffects(settings);
  return l;
}
