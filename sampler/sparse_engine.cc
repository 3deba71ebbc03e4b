#include "sampler/sparse_engine.h"

#include <algorithm>
#include <climits>

#include "io/run_error.h"
#include "model/storage.h"

namespace {

// Row i of W: the row of C merged with the row of A^-1 (shifted into the
// additive block) and the diagonal, in increasing column order. Calls
// emit(column, value, inAdditiveBlock) for each entry.
template <typename Emit>
void MergeWorkingRow(const EquationLayout& layout, const SparseRows& c, const SparseRows& ainv, std::int32_t i,
                     Emit&& emit) {
  const std::int32_t f = layout.nfixcol, nped = layout.nped;
  const bool additiveRow = i > f && i <= f + nped;
  const std::int32_t animal = i - f;
  std::int64_t kc = c.start[i], endc = c.start[i + 1];
  std::int64_t ka = additiveRow ? ainv.start[animal] : 0, enda = additiveRow ? ainv.start[animal + 1] : 0;
  bool diagonalDone = false;
  for (;;) {
    const std::int32_t jc = kc < endc ? c.column[kc] : INT32_MAX;
    const std::int32_t ja = ka < enda ? f + ainv.column[ka] : INT32_MAX;
    std::int32_t j = jc < ja ? jc : ja;
    if (!diagonalDone && i < j) j = i;
    if (j == INT32_MAX) break;
    const double cv = (jc == j) ? c.value[kc++] : 0.0;
    const double av = (ja == j) ? ainv.value[ka++] : 0.0;
    diagonalDone = diagonalDone || j == i;
    const bool inBlock = additiveRow && j > f && j <= f + nped;
    if (inBlock && j != i && cv != 0.0) InternalError("records linked two different animals' additive effects");
    emit(j, inBlock && j != i ? av : cv, inBlock);
  }
}

}  // namespace

SparseEngine MakeSparseEngine(const EquationLayout& layout, SparseEquations&& equations, SparseRows&& ainv) {
  SparseEngine e;
  e.layout = &layout;
  SparseRows& c = equations.c;
  const std::int32_t f = layout.nfixcol, nped = layout.nped, neq = layout.neq;
  e.dataDiagonal = MakeVector(neq);
  e.inverseDiagonal = MakeVector(nped);
  for (std::int32_t i = 1; i <= neq; ++i) e.dataDiagonal[i] = SparseAt(c, i, i);
  for (std::int32_t a = 1; a <= nped; ++a) e.inverseDiagonal[a] = SparseAt(ainv, a, a);

  // W takes the place of C: its rows are counted, C's storage grows to hold
  // them (within the room the assembly reserved, so C is not copied), and
  // the rows are merged from the last to the first. Row i of W starts at or
  // after where row i of C started, so every row of C is read before its
  // place is written.
  std::vector<std::int64_t> start(std::size_t(neq) + 2, 0);
  for (std::int32_t i = 1; i <= neq; ++i) {
    std::int64_t n = 0;
    MergeWorkingRow(layout, c, ainv, i, [&](std::int32_t, double, bool) { ++n; });
    start[std::size_t(i) + 1] = start[std::size_t(i)] + n;
  }
  c.column.resize(std::size_t(start[std::size_t(neq) + 1]));
  c.value.resize(c.column.size());
  e.diagonal.assign(std::size_t(neq) + 1, 0);
  e.blockBegin.assign(std::size_t(neq) + 1, 0);
  e.blockEnd.assign(std::size_t(neq) + 1, 0);
  std::vector<std::int32_t> rowColumn;
  std::vector<double> rowValue;
  for (std::int32_t i = neq; i >= 1; --i) {
    rowColumn.clear();
    rowValue.clear();
    std::int64_t blockBegin = -1, blockEnd = -1, diagonal = -1;
    MergeWorkingRow(layout, c, ainv, i, [&](std::int32_t j, double v, bool inBlock) {
      const std::int64_t index = start[std::size_t(i)] + std::int64_t(rowColumn.size());
      if (j == i) diagonal = index;
      if (inBlock) {
        if (blockBegin < 0) blockBegin = index;
        blockEnd = index + 1;
      }
      rowColumn.push_back(j);
      rowValue.push_back(v);
    });
    std::copy(rowColumn.begin(), rowColumn.end(), c.column.begin() + start[std::size_t(i)]);
    std::copy(rowValue.begin(), rowValue.end(), c.value.begin() + start[std::size_t(i)]);
    e.diagonal[i] = diagonal;
    e.blockBegin[i] = blockBegin < 0 ? diagonal : blockBegin;
    e.blockEnd[i] = blockBegin < 0 ? diagonal : blockEnd;
  }
  c.start = std::move(start);
  e.working = std::move(c);
  e.levelFirst.resize(std::size_t(f) + 1);
  e.levelLast.resize(std::size_t(f) + 1);
  e.levelValue.assign(std::size_t(f) + 1, 0.0);
  for (std::int32_t j = 0; j <= f; ++j) e.levelFirst[std::size_t(j)] = e.levelLast[std::size_t(j)] = j;
  for (std::int32_t effect = 1; effect <= layout.nfix; ++effect) {
    const double v = equations.levelBlock[std::size_t(effect)];
    if (v == 0.0) continue;  // a block of zeros changes no sum
    const std::int32_t first = layout.firstColumn[effect], last = first + layout.levelColumns[effect] - 1;
    for (std::int32_t j = first; j <= last; ++j) {
      e.levelFirst[std::size_t(j)] = first;
      e.levelLast[std::size_t(j)] = last;
      e.levelValue[std::size_t(j)] = v;
    }
  }
  e.design = std::move(equations.design);
  e.ainv = std::move(ainv);
  return e;
}

double FixedRowNumerator(const SparseEngine& engine, const std::vector<double>& r, const std::vector<double>& b,
                         std::int32_t i) {
  const SparseRows& w = engine.working;
  const std::int64_t d = engine.diagonal[i];
  double t = SubtractEntries(r[i], w, b, w.start[i], d);
  const double v = engine.levelValue[std::size_t(i)];
  for (std::int32_t j = engine.levelFirst[std::size_t(i)]; j < i; ++j) t = t - b[j] * v;
  for (std::int32_t j = i + 1; j <= engine.levelLast[std::size_t(i)]; ++j) t = t - b[j] * v;
  return SubtractEntries(t, w, b, d + 1, w.start[i + 1]);
}

double WorkingElement(const SparseChain& chain, std::int32_t i, std::int32_t j) {
  if (i == j) return WorkingDiagonal(chain, i);
  const SparseEngine& engine = *chain.engine;
  if (i <= engine.layout->nfixcol && j >= engine.levelFirst[std::size_t(i)] && j <= engine.levelLast[std::size_t(i)]) {
    return engine.levelValue[std::size_t(i)];
  }
  const SparseRows& w = engine.working;
  for (std::int64_t k = w.start[i]; k < w.start[i + 1]; ++k) {
    if (w.column[k] != j) continue;
    const bool inBlock = k >= engine.blockBegin[i] && k < engine.blockEnd[i];
    return inBlock ? chain.lambdaA * w.value[k] : w.value[k];
  }
  return 0.0;
}

SparseModel MakeSparseModel(const LoadedModel& m, SparseEquations&& equations, const std::vector<double>& inbreeding) {
  SparseModel model;
  model.rhs = std::move(equations.r);
  model.engine = MakeSparseEngine(m.layout, std::move(equations),
                                  BuildSparseInverseRelationship(m.pedigree, m.settings.nped, inbreeding));
  return model;
}

SparseModel MakeSparseModel(const LoadedModel& m) {
  return MakeSparseModel(m, AssembleSparseEquations(m.settings, m.layout, m.records));
}
