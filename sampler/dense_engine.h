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
// included; then lambdaP is added to the permanent environmental diagonal,
// and lambdaRandom[r] to the diagonal of the levels of random effect r.
void RebuildWorkingCoefficients(DenseChain& chain, double lambdaA, double lambdaP,
                                const std::vector<double>& lambdaRandom = {});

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

// Kernels of the chain with several traits. The effects of every position i
// are held trait by trait: x[i * T + t], t = 0 .. T-1; each kernel runs the
// single-trait sum of its row once per trait, with one running value per
// trait, in the same increasing order.

// u(t) + C(i, j) x(j, t) over j = 1 .. neq, j != i (the data part of row i;
// zero in the additive block of an additive row).
inline void AddDataRowProducts(const DenseEngine& engine, const double* x, int traits, std::int32_t i, double* u) {
  const double* c = engine.c->Row(i);
  const std::int32_t neq = engine.layout->neq;
  for (std::int32_t j = 1; j <= neq; ++j) {
    if (j == i) continue;
    for (int t = 0; t < traits; ++t) u[t] = u[t] + c[j] * x[std::size_t(j) * std::size_t(traits) + std::size_t(t)];
  }
}

// v(t) + A^-1(a, j) x(nfixcol + j, t) over j = 1 .. nped, j != a, for the
// additive row i = nfixcol + a.
inline void AddRelationshipRowProducts(const DenseEngine& engine, const double* x, int traits, std::int32_t i,
                                       double* v) {
  const std::int32_t f = engine.layout->nfixcol, a = i - f;
  const double* row = engine.ainv->Row(a);
  const std::int32_t nped = engine.layout->nped;
  for (std::int32_t j = 1; j <= nped; ++j) {
    if (j == a) continue;
    const double* xj = x + std::size_t(f + j) * std::size_t(traits);
    for (int t = 0; t < traits; ++t) v[t] = v[t] + row[j] * xj[t];
  }
}

// m(t) + X(k, j) x(j, t) over the fixed columns j = 2 .. nfixcol of record k.
inline void AddFixedParts(const DenseEngine& engine, std::int32_t k, const double* x, int traits, double* m) {
  const double* row = engine.design->Row(k);
  const std::int32_t nfixcol = engine.layout->nfixcol;
  for (std::int32_t j = 2; j <= nfixcol; ++j) {
    for (int t = 0; t < traits; ++t) m[t] = m[t] + row[j] * x[std::size_t(j) * std::size_t(traits) + std::size_t(t)];
  }
}

// r(j, t) + X(k, j) y(t) over j = 2 .. nfixcol: record k's part of X'y.
inline void AddDesignProducts(const DenseEngine& engine, std::int32_t k, const double* y, int traits, double* r) {
  const double* row = engine.design->Row(k);
  const std::int32_t nfixcol = engine.layout->nfixcol;
  for (std::int32_t j = 2; j <= nfixcol; ++j) {
    double* rj = r + std::size_t(j) * std::size_t(traits);
    for (int t = 0; t < traits; ++t) rj[t] = rj[t] + row[j] * y[t];
  }
}

// A chain's view reads the shared engine.
inline void AddDataRowProducts(const DenseChain& chain, const double* x, int traits, std::int32_t i, double* u) {
  AddDataRowProducts(*chain.engine, x, traits, i, u);
}
inline void AddRelationshipRowProducts(const DenseChain& chain, const double* x, int traits, std::int32_t i, double* v) {
  AddRelationshipRowProducts(*chain.engine, x, traits, i, v);
}
inline void AddFixedParts(const DenseChain& chain, std::int32_t k, const double* x, int traits, double* m) {
  AddFixedParts(*chain.engine, k, x, traits, m);
}
inline void AddDesignProducts(const DenseChain& chain, std::int32_t k, const double* y, int traits, double* r) {
  AddDesignProducts(*chain.engine, k, y, traits, r);
}
