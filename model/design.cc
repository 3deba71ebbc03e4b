/*
 * Gathers the fixed-part coding once per run and assembles C = W'W and r = W'y. All design rows
 * are filled first. Each record then adds its products to C and its observation to r through the
 * mean, the fixed columns and its additive column p. The permanent environmental rows and columns
 * are then copied from the additive ones of the animals with records.
 */
#include "model/design.h"

FixedPartCoding MakeFixedPartCoding(const RunSettings& s, const EquationLayout& layout, const DataRecords& records) {
  FixedPartCoding coding;
  for (std::int32_t j = 1; j <= s.nfix; ++j) {
    // before is the column just ahead of the effect's first, so level column m falls at
    // firstColumn + m - 1.
    coding.effects.push_back({layout.firstColumn[j] - 1, layout.levelColumns[j],
                              EveryColumnLevel(layout.kind[j], layout.fixedCoding, s.nlev[std::size_t(j) - 1])});
  }
  for (std::int32_t k = 1; k <= s.ncov; ++k) {
    coding.covariateColumn.push_back(CovariatePosition(layout, k));
    coding.covariateMean.push_back(records.covariateMeans[std::size_t(k)]);
  }
  return coding;
}

void AssembleEquations(const RunSettings& s, const EquationLayout& layout, const DataRecords& records,
                       DenseMatrix& design, MixedModelEquations& mme) {
  DenseMatrix& c = mme.c;
  std::vector<double>& r = mme.r;
  const std::int32_t nfixcol = layout.nfixcol;
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    double* row = design.Row(i);
    // Each row is written before accumulation, and only the columns passed to visit are set here.
    ForEachDesignValue(s, layout, records, i, [row](std::int32_t j, double x) { row[j] = x; });
  }

  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    const double* x = design.Row(i);
    const double y = records.observation[i];
    const std::int32_t p = AdditivePositionOf(layout, records, i);
    // c(1,1) counts records. Column p holds a 1 for the record's animal, so its products with the
    // other columns are just those columns' values.
    c(1, 1) = c(1, 1) + 1.0;
    c(1, p) = c(1, p) + x[1];
    c(p, 1) = c(1, p);
    c(p, p) = c(p, p) + 1.0;
    for (std::int32_t j = 2; j <= nfixcol; ++j) {
      const double xj = x[j];
      c(1, j) = c(1, j) + xj;
      c(j, 1) = c(1, j);
      c(j, j) = c(j, j) + xj * xj;
      c(j, p) = c(j, p) + xj;
      c(p, j) = c(j, p);
      // The mean's column was handled above, so k starts at 2; only k below j is added, and each
      // sum is mirrored.
      for (std::int32_t k = 2; k <= j - 1; ++k) {
        c(j, k) = c(j, k) + x[k] * xj;
        c(k, j) = c(j, k);
      }
      r[j] = r[j] + y * xj;
    }
    r[1] = r[1] + y;
    // The animal's additive equation receives the observation, just as the mean's equation does.
    r[p] = r[p] + y;
  }

  // The permanent environmental effects meet the records exactly as the
  // additive genetic effects of animals 1 .. nanimdata do.
  const std::int32_t a0 = nfixcol + 1;
  const std::int32_t e0 = nfixcol + s.nped + 1;
  const std::int32_t n = s.nanimdata;
  // The permanent environmental columns repeat the first nanimdata additive columns of Z, so these
  // copies must follow the record loop.
  for (std::int32_t k = 0; k < n; ++k) r[e0 + k] = r[a0 + k];
  for (std::int32_t i = 1; i <= nfixcol; ++i)
    for (std::int32_t k = 0; k < n; ++k) c(i, e0 + k) = c(i, a0 + k);
  for (std::int32_t i = a0; i < a0 + s.nped; ++i)
    for (std::int32_t k = 0; k < n; ++k) c(i, e0 + k) = c(i, a0 + k);
  for (std::int32_t k = 0; k < n; ++k)
    for (std::int32_t j = 1; j <= nfixcol; ++j) c(e0 + k, j) = c(a0 + k, j);
  for (std::int32_t k = 0; k < n; ++k)
    for (std::int32_t j = a0; j < a0 + s.nped; ++j) c(e0 + k, j) = c(a0 + k, j);
  for (std::int32_t k = 0; k < n; ++k)
    for (std::int32_t j = 0; j < n; ++j) c(e0 + k, e0 + j) = c(a0 + k, e0 + j);
}
