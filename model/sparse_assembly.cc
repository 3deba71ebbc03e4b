#include "model/sparse_assembly.h"

#include <algorithm>
#include <numeric>

#include "io/run_error.h"
#include "model/design.h"

namespace {

// The fixed-by-fixed block by rows (nfixcol rows, both triangles), without
// the off-diagonal elements of each effect's own block (levelBlock).
struct FixedRows {
  std::vector<std::int64_t> start;
  std::vector<std::int32_t> column;
  std::vector<double> value;
  std::vector<double> levelBlock;
};

// X without its mean column, by record, non-zero values only.
SparseRows CodeSparseDesign(const RunSettings& s, const EquationLayout& layout, const DataRecords& records) {
  SparseRows x = MakeSparseRows(s.ndata);
  x.column.reserve(std::size_t(CountDesignEntries(s, layout, records)));
  x.value.reserve(x.column.capacity());
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    ForEachDesignValue<true>(s, layout, records, i, [&](std::int32_t j, double v) {
      if (j >= 2) AppendEntry(x, j, v);
    });
    FinishRow(x, i);
  }
  return x;
}

// Which fixed effect each fixed column codes (0: the mean or a covariate).
std::vector<std::int32_t> ColumnEffects(const EquationLayout& layout) {
  std::vector<std::int32_t> effect(std::size_t(layout.nfixcol) + 1, 0);
  for (std::int32_t e = 1; e <= layout.nfix; ++e) {
    for (std::int32_t m = 0; m < layout.levelColumns[e]; ++m) effect[std::size_t(layout.firstColumn[e] + m)] = e;
  }
  return effect;
}

// Elements of the lower triangle of X'X keyed by (row, column), each summed
// in record order as it receives its contributions. Open addressing.
class ElementSums {
 public:
  explicit ElementSums(std::int32_t nfixcol) : width_(std::int64_t(nfixcol) + 1) { Grow(1 << 12); }

  void Add(std::int32_t row, std::int32_t column, double v) {
    const std::int64_t key = std::int64_t(row) * width_ + column;
    std::size_t slot = Hash(key);
    for (;;) {
      const std::int64_t index = slot_[slot];
      if (index < 0) break;
      if (elements_[std::size_t(index)].key == key) {
        elements_[std::size_t(index)].sum = elements_[std::size_t(index)].sum + v;
        return;
      }
      slot = (slot + 1) & mask_;
    }
    slot_[slot] = std::int64_t(elements_.size());
    elements_.push_back({key, 0.0 + v});
    if (elements_.size() * 2 > slot_.size()) Grow(slot_.size() * 2);
  }

  struct Element {
    std::int64_t key;
    double sum;
  };
  std::vector<Element>& Elements() { return elements_; }
  std::int64_t Width() const { return width_; }

 private:
  std::size_t Hash(std::int64_t key) const {
    return std::size_t((std::uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
  }
  void Grow(std::size_t slots) {
    slot_.assign(slots, -1);
    mask_ = slots - 1;
    for (std::size_t k = 0; k < elements_.size(); ++k) {
      std::size_t slot = Hash(elements_[k].key);
      while (slot_[slot] >= 0) slot = (slot + 1) & mask_;
      slot_[slot] = std::int64_t(k);
    }
  }
  std::int64_t width_;
  std::vector<std::int64_t> slot_;
  std::vector<Element> elements_;
  std::size_t mask_ = 0;
};

// The fixed-by-fixed block X'X, accumulated record by record like the dense
// assembly: every element receives at most one contribution per record,
// x(k) * x(j), and receives them in record order, so it ends on the dense
// double. Products with a design entry of 0 are left out: they are +-0, and a
// sum that starts at +0 never becomes -0, so adding them changes nothing.
//
// The one part that is not sparse is the off-diagonal of an effect's own
// block: a record at the last level has -1 in every column of the effect, so
// every such element is the number of records at the last level (a sum of
// ones, exact) and all of them are equal. It is kept as one value per effect
// instead of levels^2 entries.
FixedRows FixedBlock(const SparseRows& x, const RunSettings& s, const EquationLayout& layout,
                     const DataRecords& records) {
  const std::int32_t nfixcol = layout.nfixcol;
  const std::vector<std::int32_t> effect = ColumnEffects(layout);
  FixedRows out;
  out.levelBlock.assign(std::size_t(layout.nfix > 0 ? layout.nfix : 0) + 1, 0.0);
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    for (std::int32_t e = 1; e <= s.nfix; ++e) {
      const std::int32_t level = LevelOf(records, i, e);
      const bool inColumns = level >= 1 && level <= layout.levelColumns[e];
      if (!inColumns && double(level) == s.nlev[std::size_t(e) - 1]) {
        out.levelBlock[std::size_t(e)] = out.levelBlock[std::size_t(e)] + 1.0;
      }
    }
  }

  ElementSums sums(nfixcol);
  std::vector<std::int32_t> column;
  std::vector<double> value;
  std::vector<std::size_t> groupStart;  // first entry of the entry's effect (or the entry itself)
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    column.assign(1, 1);
    value.assign(1, 1.0);
    groupStart.assign(1, 0);
    for (std::int64_t a = x.start[i]; a < x.start[i + 1]; ++a) {
      const std::int32_t j = x.column[a];
      const bool sameEffect =
          effect[std::size_t(j)] != 0 && effect[std::size_t(j)] == effect[std::size_t(column.back())];
      groupStart.push_back(sameEffect ? groupStart.back() : column.size());
      column.push_back(j);
      value.push_back(x.value[a]);
    }
    // Pairs within one effect's entries are the last-level block above.
    for (std::size_t a = 0; a < column.size(); ++a) {
      for (std::size_t b = 0; b < groupStart[a]; ++b) sums.Add(column[a], column[b], value[b] * value[a]);
      sums.Add(column[a], column[a], value[a] * value[a]);
    }
  }

  // Both triangles, by row, columns increasing, exact zeros left out.
  std::vector<ElementSums::Element>& elements = sums.Elements();
  const std::int64_t width = sums.Width();
  out.start.assign(std::size_t(nfixcol) + 2, 0);
  for (const auto& e : elements) {
    if (e.sum == 0.0) continue;
    const std::int64_t row = e.key / width, col = e.key % width;
    ++out.start[std::size_t(row) + 1];
    if (col != row) ++out.start[std::size_t(col) + 1];
  }
  std::partial_sum(out.start.begin(), out.start.end(), out.start.begin());
  out.column.resize(std::size_t(out.start.back()));
  out.value.resize(out.column.size());
  {
    std::vector<std::int64_t> next(out.start);
    for (const auto& e : elements) {
      if (e.sum == 0.0) continue;
      const std::int32_t row = std::int32_t(e.key / width), col = std::int32_t(e.key % width);
      out.column[std::size_t(next[std::size_t(row)])] = col;
      out.value[std::size_t(next[std::size_t(row)]++)] = e.sum;
      if (col == row) continue;
      out.column[std::size_t(next[std::size_t(col)])] = row;
      out.value[std::size_t(next[std::size_t(col)]++)] = e.sum;
    }
  }
  elements = {};
  std::vector<std::size_t> order;
  std::vector<std::int32_t> sortedColumn;
  std::vector<double> sortedValue;
  for (std::int32_t j = 1; j <= nfixcol; ++j) {
    const std::size_t first = std::size_t(out.start[std::size_t(j)]), last = std::size_t(out.start[std::size_t(j) + 1]);
    order.resize(last - first);
    std::iota(order.begin(), order.end(), first);
    std::sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) { return out.column[p] < out.column[q]; });
    sortedColumn.clear();
    sortedValue.clear();
    for (const std::size_t k : order) sortedColumn.push_back(out.column[k]), sortedValue.push_back(out.value[k]);
    std::copy(sortedColumn.begin(), sortedColumn.end(), out.column.begin() + std::ptrdiff_t(first));
    std::copy(sortedValue.begin(), sortedValue.end(), out.value.begin() + std::ptrdiff_t(first));
  }
  return out;
}

// The fixed-by-animal block X'Z: for every animal, its non-zero columns and
// values, accumulated over its records in file order.
struct AnimalColumns {
  std::vector<std::int64_t> start;   // per animal 1 .. nped, nped + 2 offsets
  std::vector<std::int32_t> column;  // fixed columns, increasing
  std::vector<double> value;
  std::vector<double> count;  // records of each animal, Z'Z
};

AnimalColumns FixedByAnimal(const SparseRows& x, const EquationLayout& layout, const DataRecords& records,
                            std::int32_t ndata) {
  const std::int32_t nped = layout.nped;
  // Records grouped by animal, file order kept within an animal.
  std::vector<std::int64_t> first(std::size_t(nped) + 2, 0);
  for (std::int32_t i = 1; i <= ndata; ++i) ++first[std::size_t(records.animal[std::size_t(i)]) + 1];
  std::partial_sum(first.begin(), first.end(), first.begin());
  std::vector<std::int32_t> byAnimal(std::size_t(ndata > 0 ? ndata : 0));
  {
    std::vector<std::int64_t> next(first.begin(), first.end());
    for (std::int32_t i = 1; i <= ndata; ++i)
      byAnimal[std::size_t(next[std::size_t(records.animal[std::size_t(i)])]++)] = i;
  }
  AnimalColumns out;
  out.start.assign(std::size_t(nped) + 2, 0);
  out.count.assign(std::size_t(nped) + 1, 0.0);
  std::vector<double> sum(std::size_t(layout.nfixcol) + 1, 0.0);
  std::vector<char> touched(std::size_t(layout.nfixcol) + 1, 0);
  std::vector<std::int32_t> columns;
  for (std::int32_t a = 1; a <= nped; ++a) {
    columns.clear();
    for (std::int64_t k = first[std::size_t(a)]; k < first[std::size_t(a) + 1]; ++k) {
      const std::int32_t i = byAnimal[std::size_t(k)];
      out.count[std::size_t(a)] = out.count[std::size_t(a)] + 1.0;
      sum[1] = sum[1] + 1.0;
      if (!touched[1]) touched[1] = 1, columns.push_back(1);
      for (std::int64_t e = x.start[i]; e < x.start[i + 1]; ++e) {
        const std::int32_t j = x.column[e];
        sum[std::size_t(j)] = sum[std::size_t(j)] + x.value[e];
        if (!touched[std::size_t(j)]) touched[std::size_t(j)] = 1, columns.push_back(j);
      }
    }
    std::sort(columns.begin(), columns.end());
    for (const std::int32_t j : columns) {
      if (sum[std::size_t(j)] != 0.0) {
        out.column.push_back(j);
        out.value.push_back(sum[std::size_t(j)]);
      }
      sum[std::size_t(j)] = 0.0;
      touched[std::size_t(j)] = 0;
    }
    out.start[std::size_t(a) + 1] = std::int64_t(out.column.size());
  }
  return out;
}

}  // namespace

std::int64_t CountDesignEntries(const RunSettings& s, const EquationLayout& layout, const DataRecords& records) {
  std::int64_t n = 0;
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    ForEachDesignValue<true>(s, layout, records, i, [&](std::int32_t j, double) { n += j >= 2; });
  }
  return n;
}

SparseEquations AssembleSparseEquations(const RunSettings& s, const EquationLayout& layout,
                                        const DataRecords& records) {
  SparseEquations eq;
  eq.design = CodeSparseDesign(s, layout, records);
  const SparseRows& x = eq.design;
  const std::int32_t nfixcol = layout.nfixcol, nped = layout.nped, nanimdata = layout.nanimdata;
  const std::int32_t a0 = nfixcol + 1, e0 = nfixcol + nped + 1;

  eq.r = MakeVector(layout.neq);
  std::vector<double>& r = eq.r;
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    const double y = records.observation[i];
    for (std::int64_t a = x.start[i]; a < x.start[i + 1]; ++a) r[x.column[a]] = r[x.column[a]] + y * x.value[a];
    r[1] = r[1] + y;
    const std::int32_t p = AdditivePositionOf(layout, records, i);
    r[p] = r[p] + y;
  }
  for (std::int32_t k = 0; k < nanimdata; ++k) r[e0 + k] = r[a0 + k];

  const FixedRows fixed = FixedBlock(x, s, layout, records);
  eq.levelBlock = fixed.levelBlock;
  const std::size_t n = std::size_t(nfixcol) + 1;
  const AnimalColumns animals = FixedByAnimal(x, layout, records, s.ndata);

  // Fixed rows also list, column by column, the animals they meet.
  std::vector<std::int64_t> fixedStart(n + 1, 0);
  for (const std::int32_t j : animals.column) ++fixedStart[std::size_t(j)];
  std::exclusive_scan(fixedStart.begin(), fixedStart.end(), fixedStart.begin(), std::int64_t(0));
  std::vector<std::int32_t> fixedAnimal(animals.column.size());
  std::vector<double> fixedValue(animals.column.size());
  {
    std::vector<std::int64_t> next(fixedStart);
    for (std::int32_t a = 1; a <= nped; ++a) {
      for (std::int64_t k = animals.start[std::size_t(a)]; k < animals.start[std::size_t(a) + 1]; ++k) {
        const std::size_t j = std::size_t(animals.column[std::size_t(k)]);
        fixedAnimal[std::size_t(next[j])] = a;
        fixedValue[std::size_t(next[j]++)] = animals.value[std::size_t(k)];
      }
    }
  }

  SparseRows& c = eq.c;
  c = MakeSparseRows(layout.neq);
  // Room for C, and for what the working coefficients add when they take
  // its place: the off-diagonal entries of A^-1 (at most 6 per animal) and
  // the missing diagonals. Pages never written cost no memory.
  c.column.reserve(fixed.column.size() + 4 * animals.column.size() + 3 * std::size_t(nped) +
                   3 * std::size_t(nanimdata) + 6 * std::size_t(nped) + std::size_t(layout.neq));
  c.value.reserve(c.column.capacity());
  for (std::int32_t j = 1; j <= nfixcol; ++j) {
    for (std::int64_t k = fixed.start[std::size_t(j)]; k < fixed.start[std::size_t(j) + 1]; ++k) {
      AppendEntry(c, fixed.column[std::size_t(k)], fixed.value[std::size_t(k)]);
    }
    for (std::int64_t t = fixedStart[std::size_t(j)]; t < fixedStart[std::size_t(j) + 1]; ++t) {
      AppendEntry(c, nfixcol + fixedAnimal[std::size_t(t)], fixedValue[std::size_t(t)]);
    }
    for (std::int64_t t = fixedStart[std::size_t(j)]; t < fixedStart[std::size_t(j) + 1]; ++t) {
      if (fixedAnimal[std::size_t(t)] <= nanimdata)
        AppendEntry(c, e0 - 1 + fixedAnimal[std::size_t(t)], fixedValue[std::size_t(t)]);
    }
    FinishRow(c, j);
  }
  // Additive rows, then the permanent environmental rows, which copy the
  // additive rows of animals 1 .. nanimdata.
  const auto animalRow = [&](std::int32_t a, std::int64_t row, bool permanent) {
    for (std::int64_t k = animals.start[std::size_t(a)]; k < animals.start[std::size_t(a) + 1]; ++k) {
      AppendEntry(c, animals.column[std::size_t(k)], animals.value[std::size_t(k)]);
    }
    const double count = animals.count[std::size_t(a)];
    if (count != 0.0 || !permanent) AppendEntry(c, a0 - 1 + a, count);
    if (a <= nanimdata && (count != 0.0 || permanent)) AppendEntry(c, e0 - 1 + a, count);
    FinishRow(c, row);
  };
  for (std::int32_t a = 1; a <= nped; ++a) animalRow(a, a0 - 1 + a, false);
  for (std::int32_t a = 1; a <= nanimdata; ++a) animalRow(a, e0 - 1 + a, true);
  return eq;
}

SparseRows BuildSparseInverseRelationship(const std::vector<PedigreeRecord>& pedigree, std::int32_t nped,
                                          const std::vector<double>& inbreeding) {
  // Contributions bucketed by row in record order, then each row sorted
  // stably by column and summed: every element adds its contributions in
  // record order, as the dense build does. (Without inbreeding they are
  // multiples of 0.5 and every sum is exact anyway; with it they are general
  // doubles and the order matters.)
  const double* f = inbreeding.empty() ? nullptr : inbreeding.data();
  std::vector<std::int64_t> rowStart(std::size_t(nped > 0 ? nped : 0) + 2, 0);
  for (const PedigreeRecord& rec : pedigree) {
    ForEachInverseContribution(rec, [&](std::int32_t i, std::int32_t, double) { ++rowStart[std::size_t(i) + 1]; });
  }
  std::partial_sum(rowStart.begin(), rowStart.end(), rowStart.begin());
  struct Entry {
    std::int32_t column;
    double value;
  };
  std::vector<Entry> entries(std::size_t(rowStart.back()));
  {
    std::vector<std::int64_t> next(rowStart);
    for (const PedigreeRecord& rec : pedigree) {
      ForEachInverseContribution(rec, f, [&](std::int32_t i, std::int32_t j, double v) {
        entries[std::size_t(next[std::size_t(i)]++)] = {j, v};
      });
    }
  }
  SparseRows m = MakeSparseRows(nped);
  m.column.reserve(entries.size());
  m.value.reserve(entries.size());
  for (std::int32_t i = 1; i <= nped; ++i) {
    const auto first = entries.begin() + rowStart[std::size_t(i)];
    const auto last = entries.begin() + rowStart[std::size_t(i) + 1];
    std::stable_sort(first, last, [](const Entry& p, const Entry& q) { return p.column < q.column; });
    for (auto it = first; it != last;) {
      const std::int32_t j = it->column;
      double sum = 0.0;
      for (; it != last && it->column == j; ++it) sum = sum + it->value;
      if (sum != 0.0) AppendEntry(m, j, sum);
    }
    FinishRow(m, i);
  }
  return m;
}
