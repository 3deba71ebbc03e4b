#pragma once
// Coding of the fixed part of each record and assembly of the data part of
// the mixed model equations, C = W'W and r = W'y with W = [X | Z | Zpe].
#include "model/effect_kind.h"
#include "model/equation_layout.h"
#include "model/run_settings.h"
#include "model/storage.h"

// Calls visit(column, x) for the coded fixed part of record i, column by
// column in increasing order: 1 for the mean; for each effect, the columns
// of the record's level as its kind and the run's fixed coding code them
// (model/effect_kind.h; a level outside 1 .. nlev codes 0); then the
// covariates minus their means. With NonZeroOnly the columns whose value is
// 0 are passed over. ForEachEffectValue visits the same columns but the
// mean's, for the residuals and kernels that take the mean apart.
template <bool NonZeroOnly = false, typename Visit>
void ForEachEffectValue(const RunSettings& s, const EquationLayout& layout, const DataRecords& records, std::int32_t i,
                        Visit&& visit) {
  for (std::int32_t j = 1; j <= s.nfix; ++j) {
    const std::int32_t level = LevelOf(records, i, j);
    const std::int32_t before = layout.firstColumn[j] - 1;
    CodeLevel<NonZeroOnly>(layout.kind[j], layout.fixedCoding, level, s.nlev[j - 1], layout.levelColumns[j],
                           [&](std::int32_t m, double x) { visit(before + m, x); });
  }
  for (std::int32_t k = 1; k <= s.ncov; ++k) {
    const double x = CovariateOf(records, i, k) - records.covariateMeans[k];
    if (NonZeroOnly && x == 0.0) continue;
    visit(CovariatePosition(layout, k), x);
  }
}

template <bool NonZeroOnly = false, typename Visit>
void ForEachDesignValue(const RunSettings& s, const EquationLayout& layout, const DataRecords& records, std::int32_t i,
                        Visit&& visit) {
  visit(1, 1.0);
  ForEachEffectValue<NonZeroOnly>(s, layout, records, i, visit);
}

// The coding of the fixed part gathered once per run, so that coding a
// record reads its levels and covariates and a few numbers per effect in
// one place: the residuals code every record every cycle.
struct CodedEffect {
  std::int32_t before = 0;            // the effect's columns are before + 1 .. before + columns
  std::int32_t columns = 0;
  std::int32_t everyColumnLevel = 0;  // the level coding -1 in every column (EveryColumnLevel)
};
struct FixedPartCoding {
  std::vector<CodedEffect> effects;          // effect j at j - 1
  std::vector<std::int32_t> covariateColumn;  // covariate k at k - 1
  std::vector<double> covariateMean;          // covariate k at k - 1
};

FixedPartCoding MakeFixedPartCoding(const RunSettings& s, const EquationLayout& layout, const DataRecords& records);

// Calls visit(t, column, x) for the non-zero coded fixed part of the
// records first + t, t = 0 .. count - 1, as ForEachEffectValue<true> codes
// each: effect by effect, then covariate by covariate, the records in order
// within each. Each record's columns come in increasing order; taking the
// records together keeps an effect's numbers at hand over them. An effect's
// column is passed as a 64-bit number, so that the caller's b + before is
// formed once per effect, not once per record.
template <typename Visit>
void ForEachNonZeroEffectValue(const FixedPartCoding& coding, const DataRecords& records, std::int32_t first,
                               std::int32_t count, Visit&& visit) {
  const std::size_t nfix = std::size_t(records.nfix), ncov = std::size_t(records.ncov);
  for (std::size_t j = 0; j < coding.effects.size(); ++j) {
    const CodedEffect effect = coding.effects[j];
    std::size_t level = std::size_t(first) * nfix + j;
    for (std::int32_t t = 0; t < count; ++t, level += nfix) {
      CodeNonZeroLevel(records.levels[level], effect.columns, effect.everyColumnLevel,
                       [&](std::int32_t m, double x) { visit(t, std::ptrdiff_t(effect.before) + m, x); });
    }
  }
  for (std::size_t k = 0; k < coding.covariateColumn.size(); ++k) {
    const std::int32_t column = coding.covariateColumn[k];
    const double mean = coding.covariateMean[k];
    std::size_t covariate = std::size_t(first) * ncov + k;
    for (std::int32_t t = 0; t < count; ++t, covariate += ncov) {
      const double x = records.covariates[covariate] - mean;
      if (x != 0.0) visit(t, column, x);
    }
  }
}

// The same for record i alone: visit(column, x).
template <typename Visit>
void ForEachNonZeroEffectValue(const FixedPartCoding& coding, const DataRecords& records, std::int32_t i,
                               Visit&& visit) {
  ForEachNonZeroEffectValue(coding, records, i, 1, [&](std::int32_t, std::int32_t j, double x) { visit(j, x); });
}

// Codes the design matrix and accumulates C and r record by record in file
// order, then copies the additive genetic rows and columns of the animals
// with records into their permanent environmental rows and columns.
void AssembleEquations(const RunSettings& settings, const EquationLayout& layout, const DataRecords& records,
                       DenseMatrix& design, MixedModelEquations& mme);
