#pragma once
// Coding of the fixed part of each record and assembly of the data part of
// the mixed model equations, C = W'W and r = W'y with W = [X | Z | Zpe].
#include "model/equation_layout.h"
#include "model/run_settings.h"
#include "model/storage.h"

// Calls visit(column, x) for the coded fixed part of record i, column by
// column in increasing order: 1 for the mean; for each effect, +1 in the
// column of the record's level, -1 in every column of the effect when the
// record has its last level (with effect coding; nothing with reference
// coding), 0 for a level outside 1 .. nlev; then the covariates minus their
// means. With NonZeroOnly the columns whose value is 0 are passed over.
template <bool NonZeroOnly = false, typename Visit>
void ForEachDesignValue(const RunSettings& s, const EquationLayout& layout, const DataRecords& records, std::int32_t i,
                        Visit&& visit) {
  visit(1, 1.0);
  const bool lastLevelCoded = layout.fixedCoding == FixedCoding::kEffect;
  for (std::int32_t j = 1; j <= s.nfix; ++j) {
    const double lastLevel = s.nlev[j - 1];
    const std::int32_t level = LevelOf(records, i, j);
    const std::int32_t first = layout.firstColumn[j];
    const std::int32_t columns = layout.levelColumns[j];
    const bool atCodedLast = lastLevelCoded && double(level) == lastLevel;
    if constexpr (NonZeroOnly) {
      if (level >= 1 && level <= columns) {
        visit(first + level - 1, 1.0);
      } else if (atCodedLast) {
        for (std::int32_t m = 1; m <= columns; ++m) visit(first + m - 1, -1.0);
      }
      continue;
    }
    for (std::int32_t m = 1; m <= columns; ++m) {
      double x = 0.0;
      if (level == m) {
        x = 1.0;
      } else if (atCodedLast) {
        x = -1.0;
      }
      visit(first + m - 1, x);
    }
  }
  for (std::int32_t k = 1; k <= s.ncov; ++k) {
    const double x = CovariateOf(records, i, k) - records.covariateMeans[k];
    if (NonZeroOnly && x == 0.0) continue;
    visit(CovariatePosition(layout, k), x);
  }
}

// Codes the design matrix and accumulates C and r record by record in file
// order, then copies the additive genetic rows and columns of the animals
// with records into their permanent environmental rows and columns.
void AssembleEquations(const RunSettings& settings, const EquationLayout& layout, const DataRecords& records,
                       DenseMatrix& design, MixedModelEquations& mme);
