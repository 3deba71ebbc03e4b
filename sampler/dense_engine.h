#pragma once
// The dense engine: the coefficient matrix, the working coefficients and the
// inverse relationship matrix held as full matrices. It is the reference the
// sparse engine must reproduce bit for bit.
//
// As with the sparse engine, the engine is what every chain reads and never
// writes (C, A^-1, X), and a chain sweeps through a view of its own: a
// DenseChain, which holds the working coefficients W it rebuilds at every
// sweep. The kernels take the view.
#include <cstdint>
#include <vector>

#include "model/equation_layout.h"
#include "model/storage.h"
#include "sampler/engine_kernels.h"

struct DenseEngine {
  const EquationLayout* layout = nullptr;
  const DenseMatrix* c = nullptr;       // data part of the equations
  const DenseMatrix* ainv = nullptr;    // inverse relationship matrix
  const DenseMatrix* design = nullptr;  // coded fixed part of every record
};

// One chain on the dense engine.
struct DenseChain {
  const DenseEngine* engine = nullptr;
  DenseMatrix working;  // W, neq x neq, rebuilt at every sweep
};

// The engine over a model's dense storage (assembled equations, A^-1 built).
inline DenseEngine MakeDenseEngine(const EquationLayout& layout, const DenseStorage& storage) {
  return DenseEngine{&layout, &storage.mme.c, &storage.ainv, &storage.design};
}

// A chain's view of `engine`, with a working matrix of its own.
inline DenseChain MakeChainView(const DenseEngine& engine) {
  return DenseChain{&engine, MakeDenseMatrix(engine.layout->neq, engine.layout->neq)};
}

// W = C; then W = C + lambdaA * A^-1 over the whole additive block, zeros
// included; then lambdaP is added to the permanent environmental diagonal.
void RebuildWorkingCoefficients(DenseChain& chain, double lambdaA, double lambdaP);

// t = r(i) - b(j) * W(i, j) over j = 1 .. neq, j != i, in increasing j, the
// running value rounded to double after every subtraction.
inline double ConditionalNumerator(const DenseChain& chain, const std::vector<double>& r, const std::vector<double>& b,
                                   std::int32_t i) {
  const double* w = chain.working.Row(i);
  const std::int32_t neq = chain.engine->layout->neq;
  double t = r[i];
  for (std::int32_t j = 1; j < i; ++j) t = t - b[j] * w[j];
  for (std::int32_t j = i + 1; j <= neq; ++j) t = t - b[j] * w[j];
  return t;
}

inline double WorkingDiagonal(const DenseChain& chain, std::int32_t i) { return chain.working(i, i); }

// e - X(k, j) * b(j) for j = 2 .. nfixcol in increasing order.
inline double SubtractFixedPart(const DenseEngine& engine, std::int32_t k, const std::vector<double>& b, double e) {
  const double* x = engine.design->Row(k);
  const std::int32_t nfixcol = engine.layout->nfixcol;
  for (std::int32_t j = 2; j <= nfixcol; ++j) e = e - x[j] * b[j];
  return e;
}

// q + (a(i) * A(i, j)) * a(j) over j = 1 .. nped in increasing order, with
// a(i) = b(nfixcol + i).
inline double AddQuadraticRow(const DenseEngine& engine, const std::vector<double>& b, std::int32_t i, double q) {
  const double* row = engine.ainv->Row(i);
  const double* a = b.data() + engine.layout->nfixcol;
  const double ai = a[i];
  const std::int32_t nped = engine.layout->nped;
  for (std::int32_t j = 1; j <= nped; ++j) q = q + (ai * row[j]) * a[j];
  return q;
}

// The diagonals the pre-chain checks need: C(i, i) and A^-1(a, a).
std::vector<double> DataDiagonal(const DenseEngine& engine);
std::vector<double> InverseDiagonal(const DenseEngine& engine);

// The variance draws and the checks read only the engine.
inline double SubtractFixedPart(const DenseChain& chain, std::int32_t k, const std::vector<double>& b, double e) {
  return SubtractFixedPart(*chain.engine, k, b, e);
}
inline double AddQuadraticRow(const DenseChain& chain, const std::vector<double>& b, std::int32_t i, double q) {
  return AddQuadraticRow(*chain.engine, b, i, q);
}
inline std::vector<double> DataDiagonal(const DenseChain& chain) { return DataDiagonal(*chain.engine); }
inline std::vector<double> InverseDiagonal(const DenseChain& chain) { return InverseDiagonal(*chain.engine); }

static_assert(EngineKernels<DenseChain>);
