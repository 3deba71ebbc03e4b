#pragma once
// The sparse engine: the working coefficients stored by rows over the union
// of the patterns of C, of A^-1 in the additive block and of the diagonal.
// Every kernel visits the stored entries of a row in increasing column order
// and forms each element with the same expression as the dense engine
// (C + lambdaA * A^-1 in the additive block, C + lambdaP on the permanent
// environmental diagonal, C elsewhere). A term left out has a matrix element
// of exactly zero and would change no running sum, so the chain is the dense
// engine's to the last bit.
#include <cstdint>
#include <vector>

#include "driver/equation_layout.h"
#include "model/sparse_assembly.h"
#include "model/sparse_rows.h"

struct SparseEngine {
  const EquationLayout* layout = nullptr;
  SparseRows working;                  // pattern fixed, values rebuilt every sweep
  std::vector<std::int64_t> diagonal;  // index of W(i, i) in `working`, i = 1 .. neq
  // The entries of the additive block: W = c + lambdaA * ainv.
  std::vector<std::int64_t> additiveIndex;
  std::vector<double> additiveData;
  std::vector<double> additiveInverse;
  // The permanent environmental diagonal: W = c + lambdaP.
  std::vector<std::int64_t> permanentIndex;
  std::vector<double> permanentData;
  SparseRows ainv;    // inverse relationship matrix, nped rows
  SparseRows design;  // non-zero columns 2 .. nfixcol of X, by record
  std::vector<double> dataDiagonal;     // C(i, i)
  std::vector<double> inverseDiagonal;  // A^-1(a, a)
};

// Takes the assembled equations and the inverse relationship matrix; C is
// folded into the working pattern and not kept twice.
SparseEngine MakeSparseEngine(const EquationLayout& layout, SparseEquations&& equations, SparseRows&& ainv);

void RebuildWorkingCoefficients(SparseEngine& engine, double lambdaA, double lambdaP);

inline double ConditionalNumerator(const SparseEngine& engine, const std::vector<double>& r,
                                   const std::vector<double>& b, std::int32_t i) {
  const SparseRows& w = engine.working;
  const std::int32_t* column = w.column.data();
  const double* value = w.value.data();
  const std::int64_t d = engine.diagonal[i];
  double t = r[i];
  for (std::int64_t k = w.start[i]; k < d; ++k) t = t - b[column[k]] * value[k];
  const std::int64_t end = w.start[i + 1];
  for (std::int64_t k = d + 1; k < end; ++k) t = t - b[column[k]] * value[k];
  return t;
}

inline double WorkingDiagonal(const SparseEngine& engine, std::int32_t i) {
  return engine.working.value[std::size_t(engine.diagonal[i])];
}

inline double SubtractFixedPart(const SparseEngine& engine, std::int32_t k, const std::vector<double>& b, double e) {
  const SparseRows& x = engine.design;
  for (std::int64_t a = x.start[k]; a < x.start[k + 1]; ++a) e = e - x.value[a] * b[x.column[a]];
  return e;
}

inline double AddQuadraticRow(const SparseEngine& engine, const std::vector<double>& b, std::int32_t i, double q) {
  const SparseRows& m = engine.ainv;
  const double* a = b.data() + engine.layout->nfixcol;
  const double ai = a[i];
  for (std::int64_t k = m.start[i]; k < m.start[i + 1]; ++k) q = q + (ai * m.value[k]) * a[m.column[k]];
  return q;
}

inline const std::vector<double>& DataDiagonal(const SparseEngine& engine) { return engine.dataDiagonal; }
inline const std::vector<double>& InverseDiagonal(const SparseEngine& engine) { return engine.inverseDiagonal; }
