/*
 * Builds the sparse engine from assembled equations and evaluates its rows. An effect's level
 * block is not stored: each of its rows holds the block's range and value, and levelSplit marks
 * where the block falls among the row's stored entries. Additive rows count their entries in fixed
 * columns and below the diagonal. FixedRowNumerator, AddDataRowProducts and WorkingElement combine
 * the stored entries with the implicit block.
 */
#include "sampler/sparse_engine.h"

#include <algorithm>

SparseEngine MakeSparseEngine(const LoadedModel& model, SparseEquations&& equations) {
  SparseEngine e;
  e.model = &model;
  e.layout = &model.layout;
  const EquationLayout& layout = model.layout;
  e.working = std::move(equations.rows);
  e.dataDiagonal = std::move(equations.dataDiagonal);
  e.inverseDiagonal = std::move(equations.inverseDiagonal);
  e.fixedPart = MakeFixedPartCoding(model.settings, layout, model.records);
  const std::int32_t f = layout.nfixcol;
  e.levelFirst.resize(std::size_t(f) + 1);
  e.levelLast.resize(std::size_t(f) + 1);
  e.levelValue.assign(std::size_t(f) + 1, 0.0);
  e.levelSplit.assign(std::size_t(f) + 1, 0);
  // A row outside any block gets a range holding only itself and value 0, so the block loops below
  // visit no column for it.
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
  // No entry of a fixed row lies inside its effect's block (those elements
  // are the block's value, or the diagonal).
  const SparseRows& w = e.working;
  // upper_bound needs each row's columns sorted; levelSplit is then the first stored entry past
  // the block, splitting entries before it from entries after it.
  for (std::int32_t j = 1; j <= f; ++j) {
    const auto first = w.column.begin() + w.start[std::size_t(j)],
               last = w.column.begin() + w.start[std::size_t(j) + 1];
    e.levelSplit[std::size_t(j)] =
        std::int64_t(std::upper_bound(first, last, e.levelLast[std::size_t(j)]) - w.column.begin());
  }
  e.fixedEntries.assign(std::size_t(layout.nped) + 1, 0);
  e.lowerEntries.assign(std::size_t(layout.nped) + 1, 0);
  for (std::int32_t a = 1; a <= layout.nped; ++a) {
    const std::int32_t row = f + a;
    std::int64_t k = w.start[std::size_t(row)];
    const std::int64_t end = w.start[std::size_t(row) + 1];
    while (k < end && w.column[std::size_t(k)] <= f) ++k;
    e.fixedEntries[std::size_t(a)] = std::uint32_t(k - w.start[std::size_t(row)]);
    const std::int64_t blockBegin = k;
    while (k < end && w.column[std::size_t(k)] < row) ++k;
    e.lowerEntries[std::size_t(a)] = std::uint32_t(k - blockBegin);
  }
  return e;
}

double FixedRowNumerator(const SparseEngine& engine, const std::vector<double>& r, const std::vector<double>& b,
                         std::int32_t i) {
  const SparseRows& w = engine.working;
  const std::int64_t split = engine.levelSplit[std::size_t(i)];
  // Subtracts the entries before the block, then the block's value times every other level of the
  // effect, then the entries after it. The diagonal term is left out of all three.
  double t = SubtractEntries(r[i], w, b, w.start[i], split);
  const double v = engine.levelValue[std::size_t(i)];
  for (std::int32_t j = engine.levelFirst[std::size_t(i)]; j < i; ++j) t = t - b[j] * v;
  for (std::int32_t j = i + 1; j <= engine.levelLast[std::size_t(i)]; ++j) t = t - b[j] * v;
  return SubtractEntries(t, w, b, split, w.start[i + 1]);
}

void AddDataRowProducts(const SparseEngine& engine, const double* x, int traits, std::int32_t i, double* u) {
  const SparseRows& w = engine.working;
  const EquationLayout& l = *engine.layout;
  // Additive rows skip the stored entries from the end of their fixed columns up to
  // AdditiveBlockEnd(engine, a).
  if (i > l.nfixcol && i <= l.nfixcol + l.nped) {
    const std::int32_t a = i - l.nfixcol;
    AddEntryProducts(w, x, traits, w.start[i], w.start[i] + engine.fixedEntries[std::size_t(a)], u);
    AddEntryProducts(w, x, traits, AdditiveBlockEnd(engine, a), w.start[i + 1], u);
    return;
  }
  if (i > l.nfixcol) {
    AddEntryProducts(w, x, traits, w.start[i], w.start[i + 1], u);
    return;
  }
  const std::int64_t split = engine.levelSplit[std::size_t(i)];
  AddEntryProducts(w, x, traits, w.start[i], split, u);
  const double v = engine.levelValue[std::size_t(i)];
  const auto level = [&](std::int32_t j) {
    const double* xj = x + std::size_t(j) * std::size_t(traits);
    for (int t = 0; t < traits; ++t) u[t] = u[t] + v * xj[t];
  };
  // Adds v times the trait vector of each other level of the block, laid out as `traits` values
  // per position.
  for (std::int32_t j = engine.levelFirst[std::size_t(i)]; j < i; ++j) level(j);
  for (std::int32_t j = i + 1; j <= engine.levelLast[std::size_t(i)]; ++j) level(j);
  AddEntryProducts(w, x, traits, split, w.start[i + 1], u);
}

double WorkingElement(const SparseChain& chain, std::int32_t i, std::int32_t j) {
  if (i == j) return WorkingDiagonal(chain, i);
  const SparseEngine& engine = *chain.engine;
  const EquationLayout& l = *engine.layout;
  // Inside a fixed row's own block every element is the shared value: levels 5 .. 7 with value 4
  // give W(6, 5) = 4.
  if (i <= l.nfixcol && j >= engine.levelFirst[std::size_t(i)] && j <= engine.levelLast[std::size_t(i)]) {
    return engine.levelValue[std::size_t(i)];
  }
  const double v = SparseAt(engine.working, i, j);
  // Elements between two additive positions are stored unscaled and are multiplied here by the
  // chain's current lambdaA.
  const bool additiveBlock = i > l.nfixcol && i <= l.nfixcol + l.nped && j > l.nfixcol && j <= l.nfixcol + l.nped;
  return additiveBlock ? chain.lambdaA * v : v;
}

SparseModel MakeSparseModel(const LoadedModel& m, const std::vector<double>& inbreeding,
                            const BeforeAllocatingRows& beforeAllocating) {
  SparseEquations equations = AssembleSparseEquations(m, inbreeding, beforeAllocating);
  SparseModel model;
  model.rhs = std::move(equations.r);
  model.engine = MakeSparseEngine(m, std::move(equations));
  return model;
}
