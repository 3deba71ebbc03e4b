#pragma once
// The sparse engine: the working coefficients W stored by rows, off the
// diagonal only, over the union of the patterns of C and of A^-1 in the
// additive block (model/sparse_assembly.h). Every kernel visits the stored
// entries of a row in increasing column order and forms each element with
// the same expression as the dense engine, so the chain is the dense
// engine's to the last bit: a term left out has a matrix element of exactly
// zero (+0 or -0, say where +1 and -1 contributions cancelled), and with b
// finite its product is +-0. Taking +-0 from t changes t unless t is -0
// (-0 - -0 = +0), and t never is: it starts at r(i), a sum from +0, and in
// round-to-nearest a difference is -0 only when its left side already is.
//
// Only the additive block and the permanent environmental diagonal change
// with the variance ratios, and the sweep forms those elements where it uses
// them instead of rewriting W every sweep:
//  - off the diagonal of the additive block C is exactly +0, so
//    W = C + lambdaA * A^-1 = lambdaA * A^-1, and the stored value there is
//    the element of A^-1;
//  - on the diagonal W is C + lambdaA * A^-1 (additive), C + lambdaP
//    (permanent environmental) or C (fixed part), from the kept diagonals.
// Every other stored value is the element of C. The additive block of W's
// rows also serves as A^-1 for the quadratic form a' A^-1 a, and the fixed
// part of a record is coded from its levels and covariates where the
// residuals need it: neither is stored a second time.
//
// The off-diagonal elements of a fixed effect's own block are all equal (the
// records at its last level) and are kept once per effect, not stored: the
// row of a level visits them in place, in the same column order.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/design.h"
#include "model/equation_layout.h"
#include "model/load_model.h"
#include "model/sparse_assembly.h"
#include "model/sparse_rows.h"
#include "sampler/engine_kernels.h"

struct SparseEngine {
  const LoadedModel* model = nullptr;  // settings, layout and records
  const EquationLayout* layout = nullptr;
  SparseRows working;                   // W off its diagonal; values as described above
  std::vector<double> dataDiagonal;     // C(i, i), i = 1 .. neq
  std::vector<double> inverseDiagonal;  // A^-1(a, a), a = 1 .. nped
  // Per fixed row 1 .. nfixcol: the columns [levelFirst, levelLast] of its
  // effect's own block, the value of that block's off-diagonal elements
  // (both the row itself when it has none, or they are 0), and the first
  // stored entry to the right of the block.
  std::vector<std::int32_t> levelFirst;
  std::vector<std::int32_t> levelLast;
  std::vector<double> levelValue;
  std::vector<std::int64_t> levelSplit;
  // Per animal a = 1 .. nped, in W's row nfixcol + a: the stored entries
  // before its additive block (its fixed columns), and the entries of the
  // block left of the diagonal. The block ends before the row's last entry
  // when the animal has its permanent environmental column there (records).
  // Loops bounded by these run without a comparison per entry.
  std::vector<std::uint32_t> fixedEntries;
  std::vector<std::uint32_t> lowerEntries;
  FixedPartCoding fixedPart;  // codes a record's fixed part for the residuals
};

// Where the additive block of animal a's row ends: before its own permanent
// environmental column, which it has when its records give the pair an
// element.
inline std::int64_t AdditiveBlockEnd(const SparseEngine& engine, std::int32_t a) {
  const EquationLayout& l = *engine.layout;
  const std::int64_t end = engine.working.start[std::size_t(l.nfixcol + a) + 1];
  return a <= l.nanimdata && engine.dataDiagonal[std::size_t(l.nfixcol + a)] != 0.0 ? end - 1 : end;
}

// What a chain changes while it sweeps: the variance ratios of its current
// sweep. The engine itself is never written after it is made, so chains run
// side by side share one engine, each with a SparseChain of its own.
struct SparseChain {
  const SparseEngine* engine = nullptr;
  double lambdaA = 0.0;
  double lambdaP = 0.0;
  // Per fixed row 1 .. nfixcol, what the sweep adds to its diagonal: VE/V(r)
  // for the levels of random effect r, 0 elsewhere; empty when the model has
  // no random effect.
  std::vector<double> fixedRatio = {};
};

// A chain's view of `engine`.
inline SparseChain MakeChainView(const SparseEngine& engine) {
  SparseChain chain{&engine};
  if (!engine.layout->randomEffects.empty()) chain.fixedRatio.assign(std::size_t(engine.layout->nfixcol) + 1, 0.0);
  return chain;
}

// Takes the assembled equations of `model`; the engine points into `model`,
// which must outlive it.
SparseEngine MakeSparseEngine(const LoadedModel& model, SparseEquations&& equations);

// A loaded model's sparse engine with the right-hand side of its equations.
struct SparseModel {
  std::vector<double> rhs;  // r, 1 .. neq
  SparseEngine engine;
};

// Assembles the equations of `model` (A^-1 from its pedigree;
// `inbreeding`: F by animal, or empty to ignore inbreeding) and makes its
// engine. The engine points into `model`, which must outlive it.
SparseModel MakeSparseModel(const LoadedModel& model, const std::vector<double>& inbreeding = {},
                            const BeforeAllocatingRows& beforeAllocating = nullptr);

// Sets the ratios of the sweep that starts.
inline void RebuildWorkingCoefficients(SparseChain& chain, double lambdaA, double lambdaP,
                                       const std::vector<double>& lambdaRandom = {}) {
  chain.lambdaA = lambdaA;
  chain.lambdaP = lambdaP;
  const EquationLayout& l = *chain.engine->layout;
  for (std::size_t r = 0; r < lambdaRandom.size(); ++r) {
    const std::int32_t effect = l.randomEffects[r];
    const std::int32_t first = l.firstColumn[std::size_t(effect)];
    std::fill_n(chain.fixedRatio.begin() + first, l.levelColumns[std::size_t(effect)], lambdaRandom[r]);
  }
}

// t - b(column(k)) * value(k) over the stored entries k = from .. to - 1 of
// w, in order, each product scaled first (value(k) * scale) when a scale is
// given: the elements of the additive block.
inline double SubtractEntries(double t, const SparseRows& w, const std::vector<double>& b, std::int64_t from,
                              std::int64_t to) {
  const std::int32_t* column = w.column.data();
  const double* value = w.value.data();
  const double* x = b.data();
  for (std::int64_t k = from; k < to; ++k) t = t - x[column[k]] * value[k];
  return t;
}
inline double SubtractEntries(double t, const SparseRows& w, const std::vector<double>& b, std::int64_t from,
                              std::int64_t to, double scale) {
  const std::int32_t* column = w.column.data();
  const double* value = w.value.data();
  const double* x = b.data();
  for (std::int64_t k = from; k < to; ++k) t = t - x[column[k]] * (scale * value[k]);
  return t;
}

// A fixed row: its stored entries before levelSplit have columns below its
// effect's block and those after it columns above, so the block's elements
// go between them, in column order.
double FixedRowNumerator(const SparseEngine& engine, const std::vector<double>& r, const std::vector<double>& b,
                         std::int32_t i);

inline double ConditionalNumerator(const SparseChain& chain, const std::vector<double>& r, const std::vector<double>& b,
                                   std::int32_t i, RowIn<EquationBlock::kFixed>) {
  return FixedRowNumerator(*chain.engine, r, b, i);
}

// An additive row: its fixed columns, then the additive block, whose
// elements are lambdaA times the stored value, then at most its own
// permanent environmental column.
inline double ConditionalNumerator(const SparseChain& chain, const std::vector<double>& r, const std::vector<double>& b,
                                   std::int32_t i, RowIn<EquationBlock::kAdditive>) {
  const SparseEngine& engine = *chain.engine;
  const SparseRows& w = engine.working;
  const std::int32_t a = i - engine.layout->nfixcol;
  const std::int64_t blockBegin = w.start[i] + engine.fixedEntries[std::size_t(a)];
  const std::int64_t blockEnd = AdditiveBlockEnd(engine, a);
  double t = SubtractEntries(r[i], w, b, w.start[i], blockBegin);
  t = SubtractEntries(t, w, b, blockBegin, blockEnd, chain.lambdaA);
  return SubtractEntries(t, w, b, blockEnd, w.start[i + 1]);
}

// A permanent environmental row: every stored value is the element of C.
inline double ConditionalNumerator(const SparseChain& chain, const std::vector<double>& r, const std::vector<double>& b,
                                   std::int32_t i, RowIn<EquationBlock::kPermanent>) {
  const SparseRows& w = chain.engine->working;
  return SubtractEntries(r[i], w, b, w.start[i], w.start[i + 1]);
}

inline double ConditionalNumerator(const SparseChain& chain, const std::vector<double>& r, const std::vector<double>& b,
                                   std::int32_t i) {
  const EquationLayout& l = *chain.engine->layout;
  if (i <= l.nfixcol) return ConditionalNumerator(chain, r, b, i, RowIn<EquationBlock::kFixed>{});
  if (i <= l.nfixcol + l.nped) return ConditionalNumerator(chain, r, b, i, RowIn<EquationBlock::kAdditive>{});
  return ConditionalNumerator(chain, r, b, i, RowIn<EquationBlock::kPermanent>{});
}

// A fixed row's diagonal is C's, plus its ratio at a level of a random
// effect (where the dense engine adds it to C's element in W).
inline double WorkingDiagonal(const SparseChain& chain, std::int32_t i, RowIn<EquationBlock::kFixed>) {
  const double c = chain.engine->dataDiagonal[std::size_t(i)];
  return chain.fixedRatio.empty() ? c : c + chain.fixedRatio[std::size_t(i)];
}
inline double WorkingDiagonal(const SparseChain& chain, std::int32_t i, RowIn<EquationBlock::kAdditive>) {
  const SparseEngine& engine = *chain.engine;
  const std::int32_t animal = i - engine.layout->nfixcol;
  return engine.dataDiagonal[std::size_t(i)] + chain.lambdaA * engine.inverseDiagonal[std::size_t(animal)];
}
inline double WorkingDiagonal(const SparseChain& chain, std::int32_t i, RowIn<EquationBlock::kPermanent>) {
  return chain.engine->dataDiagonal[std::size_t(i)] + chain.lambdaP;
}

inline double WorkingDiagonal(const SparseChain& chain, std::int32_t i) {
  const EquationLayout& l = *chain.engine->layout;
  if (i <= l.nfixcol) return WorkingDiagonal(chain, i, RowIn<EquationBlock::kFixed>{});
  if (i <= l.nfixcol + l.nped) return WorkingDiagonal(chain, i, RowIn<EquationBlock::kAdditive>{});
  return WorkingDiagonal(chain, i, RowIn<EquationBlock::kPermanent>{});
}

// W(i, j) as the sweep uses it (0 where nothing is stored); for checks.
double WorkingElement(const SparseChain& chain, std::int32_t i, std::int32_t j);

// The record's fixed part coded from its levels and covariates, the same
// entries in the same order as the stored design of the dense engine, less
// its zeros. Flattened, so that e stays in a register through the coding.
[[gnu::flatten]] inline double SubtractFixedPart(const SparseEngine& engine, std::int32_t k,
                                                 const std::vector<double>& b, double e) {
  ForEachNonZeroEffectValue(engine.fixedPart, engine.model->records, k,
                            [&](std::int32_t j, double x) { e = e - x * b[std::size_t(j)]; });
  return e;
}

// SubtractFixedPart for the records first .. first + count - 1, effect by
// effect over the records. Flattened, and the lambda holds plain pointers,
// so that the loops keep them in registers.
[[gnu::flatten]] inline void SubtractFixedParts(const SparseEngine& engine, std::int32_t first, std::int32_t count,
                                                const std::vector<double>& b, double* e) {
  const double* x = b.data();
  ForEachNonZeroEffectValue(engine.fixedPart, engine.model->records, first, count,
                            [e, x](std::int32_t t, std::ptrdiff_t j, double v) { e[t] = e[t] - v * x[j]; });
}

// Row i of A^-1 from the additive block of W's row nfixcol + i, its
// diagonal in its place.
inline double AddQuadraticRow(const SparseEngine& engine, const std::vector<double>& b, std::int32_t i, double q) {
  const SparseRows& w = engine.working;
  const std::int32_t* column = w.column.data();
  const double* value = w.value.data();
  const double* x = b.data();
  const std::int32_t row = engine.layout->nfixcol + i;
  const double ai = x[row];
  const std::int64_t blockBegin = w.start[row] + engine.fixedEntries[std::size_t(i)];
  const std::int64_t diagonal = blockBegin + engine.lowerEntries[std::size_t(i)];
  const std::int64_t blockEnd = AdditiveBlockEnd(engine, i);
  for (std::int64_t k = blockBegin; k < diagonal; ++k) q = q + (ai * value[k]) * x[column[k]];
  q = q + (ai * engine.inverseDiagonal[std::size_t(i)]) * ai;
  for (std::int64_t k = diagonal; k < blockEnd; ++k) q = q + (ai * value[k]) * x[column[k]];
  return q;
}

inline const std::vector<double>& DataDiagonal(const SparseEngine& engine) { return engine.dataDiagonal; }
inline const std::vector<double>& InverseDiagonal(const SparseEngine& engine) { return engine.inverseDiagonal; }

// The variance draws and the checks read only the engine.
inline double SubtractFixedPart(const SparseChain& chain, std::int32_t k, const std::vector<double>& b, double e) {
  return SubtractFixedPart(*chain.engine, k, b, e);
}
inline void SubtractFixedParts(const SparseChain& chain, std::int32_t first, std::int32_t count,
                               const std::vector<double>& b, double* e) {
  SubtractFixedParts(*chain.engine, first, count, b, e);
}
inline double AddQuadraticRow(const SparseChain& chain, const std::vector<double>& b, std::int32_t i, double q) {
  return AddQuadraticRow(*chain.engine, b, i, q);
}
inline const std::vector<double>& DataDiagonal(const SparseChain& chain) { return chain.engine->dataDiagonal; }
inline const std::vector<double>& InverseDiagonal(const SparseChain& chain) { return chain.engine->inverseDiagonal; }

static_assert(EngineKernels<SparseChain>);

// Kernels of the chain with several traits (see sampler/dense_engine.h):
// the dense engine's sums over the stored entries only, in the same order.
// In an additive row the entries of its additive block hold A^-1 and the
// others C; a fixed row's own effect block lies between the entries before
// and after levelSplit; the fixed part of a record is coded from its levels
// and covariates.
inline void AddEntryProducts(const SparseRows& w, const double* x, int traits, std::int64_t from, std::int64_t to,
                             double* u) {
  const std::int32_t* column = w.column.data();
  const double* value = w.value.data();
  for (std::int64_t k = from; k < to; ++k) {
    const double* xj = x + std::size_t(column[k]) * std::size_t(traits);
    for (int t = 0; t < traits; ++t) u[t] = u[t] + value[k] * xj[t];
  }
}

void AddDataRowProducts(const SparseEngine& engine, const double* x, int traits, std::int32_t i, double* u);

inline void AddRelationshipRowProducts(const SparseEngine& engine, const double* x, int traits, std::int32_t i,
                                       double* v) {
  const std::int32_t a = i - engine.layout->nfixcol;
  const std::int64_t blockBegin = engine.working.start[i] + engine.fixedEntries[std::size_t(a)];
  AddEntryProducts(engine.working, x, traits, blockBegin, AdditiveBlockEnd(engine, a), v);
}

inline void AddFixedParts(const SparseEngine& engine, std::int32_t k, const double* x, int traits, double* m) {
  ForEachNonZeroEffectValue(engine.fixedPart, engine.model->records, k, [&](std::int32_t j, double value) {
    const double* xj = x + std::size_t(j) * std::size_t(traits);
    for (int t = 0; t < traits; ++t) m[t] = m[t] + value * xj[t];
  });
}

inline void AddDesignProducts(const SparseEngine& engine, std::int32_t k, const double* y, int traits, double* r) {
  ForEachNonZeroEffectValue(engine.fixedPart, engine.model->records, k, [&](std::int32_t j, double value) {
    double* rj = r + std::size_t(j) * std::size_t(traits);
    for (int t = 0; t < traits; ++t) rj[t] = rj[t] + value * y[t];
  });
}

// A chain's view reads the shared engine.
inline void AddDataRowProducts(const SparseChain& chain, const double* x, int traits, std::int32_t i, double* u) {
  AddDataRowProducts(*chain.engine, x, traits, i, u);
}
inline void AddRelationshipRowProducts(const SparseChain& chain, const double* x, int traits, std::int32_t i, double* v) {
  AddRelationshipRowProducts(*chain.engine, x, traits, i, v);
}
inline void AddFixedParts(const SparseChain& chain, std::int32_t k, const double* x, int traits, double* m) {
  AddFixedParts(*chain.engine, k, x, traits, m);
}
inline void AddDesignProducts(const SparseChain& chain, std::int32_t k, const double* y, int traits, double* r) {
  AddDesignProducts(*chain.engine, k, y, traits, r);
}
