#include "sampler/sparse_engine.h"

#include "driver/storage.h"

SparseEngine MakeSparseEngine(const EquationLayout& layout, SparseEquations&& equations, SparseRows&& ainv) {
  SparseEngine e;
  e.layout = &layout;
  const SparseRows& c = equations.c;
  const std::int32_t f = layout.nfixcol, nped = layout.nped, neq = layout.neq;
  e.dataDiagonal = MakeVector(neq);
  e.inverseDiagonal = MakeVector(nped);
  for (std::int32_t i = 1; i <= neq; ++i) e.dataDiagonal[i] = SparseAt(c, i, i);
  for (std::int32_t a = 1; a <= nped; ++a) e.inverseDiagonal[a] = SparseAt(ainv, a, a);

  SparseRows& w = e.working;
  w = MakeSparseRows(neq);
  w.column.reserve(c.column.size() + ainv.column.size());
  w.value.reserve(c.column.size() + ainv.column.size());
  e.diagonal.assign(std::size_t(neq) + 1, 0);
  for (std::int32_t i = 1; i <= neq; ++i) {
    const bool additiveRow = i > f && i <= f + nped;
    const std::int32_t animal = i - f;
    std::int64_t kc = c.start[i], endc = c.start[i + 1];
    std::int64_t ka = additiveRow ? ainv.start[animal] : 0, enda = additiveRow ? ainv.start[animal + 1] : 0;
    bool diagonalDone = false;
    // Merge the row of C with the row of A^-1 (shifted into the additive
    // block) and the diagonal, in increasing column order.
    for (;;) {
      const std::int32_t jc = kc < endc ? c.column[kc] : INT32_MAX;
      const std::int32_t ja = ka < enda ? f + ainv.column[ka] : INT32_MAX;
      std::int32_t j = jc < ja ? jc : ja;
      if (!diagonalDone && i < j) j = i;
      if (j == INT32_MAX) break;
      const double cv = (jc == j) ? c.value[kc++] : 0.0;
      const double av = (ja == j) ? ainv.value[ka++] : 0.0;
      if (j == i) {
        diagonalDone = true;
        e.diagonal[i] = EntryCount(w);
      }
      const std::int64_t index = EntryCount(w);
      if (additiveRow && j > f && j <= f + nped) {
        e.additiveIndex.push_back(index);
        e.additiveData.push_back(cv);
        e.additiveInverse.push_back(av);
      } else if (j == i && i > f + nped) {
        e.permanentIndex.push_back(index);
        e.permanentData.push_back(cv);
      }
      AppendEntry(w, j, cv);
    }
    FinishRow(w, i);
  }
  e.design = std::move(equations.design);
  e.ainv = std::move(ainv);
  equations.c = SparseRows();
  return e;
}

void RebuildWorkingCoefficients(SparseEngine& e, double lambdaA, double lambdaP) {
  double* w = e.working.value.data();
  const std::size_t na = e.additiveIndex.size();
  for (std::size_t k = 0; k < na; ++k) w[e.additiveIndex[k]] = e.additiveData[k] + lambdaA * e.additiveInverse[k];
  const std::size_t np = e.permanentIndex.size();
  for (std::size_t k = 0; k < np; ++k) w[e.permanentIndex[k]] = e.permanentData[k] + lambdaP;
}
