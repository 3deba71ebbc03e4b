#include "model/sparse_assembly.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "model/design.h"
#include "model/parallel_parts.h"

namespace {

// The fixed-by-fixed block by rows (nfixcol rows, both triangles, diagonal
// included), without the off-diagonal elements of each effect's own block
// (levelBlock).
struct FixedRows {
  std::vector<std::int64_t> start;
  std::vector<std::int32_t> column;
  std::vector<double> value;
  std::vector<double> levelBlock;
};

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
FixedRows FixedBlock(const RunSettings& s, const EquationLayout& layout, const DataRecords& records) {
  const std::int32_t nfixcol = layout.nfixcol;
  const std::vector<std::int32_t> effect = ColumnEffects(layout);
  FixedRows out;
  out.levelBlock.assign(std::size_t(layout.nfix > 0 ? layout.nfix : 0) + 1, 0.0);
  // With reference coding the last level codes nothing, and a random
  // effect has a column for every level: their blocks are diagonal.
  const bool lastLevelCoded = layout.fixedCoding == FixedCoding::kEffect;
  for (std::int32_t i = 1; i <= s.ndata && lastLevelCoded; ++i) {
    for (std::int32_t e = 1; e <= s.nfix; ++e) {
      if (!LastLevelCodesEveryColumn(layout.kind[e], layout.fixedCoding)) continue;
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
    column.clear();
    value.clear();
    groupStart.clear();
    ForEachDesignValue<true>(s, layout, records, i, [&](std::int32_t j, double v) {
      const bool sameEffect = !column.empty() && effect[std::size_t(j)] != 0 &&
                              effect[std::size_t(j)] == effect[std::size_t(column.back())];
      groupStart.push_back(sameEffect ? groupStart.back() : column.size());
      column.push_back(j);
      value.push_back(v);
    });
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

// r = X'y, Z'y and Zpe'y, each element summed in record order.
std::vector<double> RightHandSide(const RunSettings& s, const EquationLayout& layout, const DataRecords& records) {
  std::vector<double> r = MakeVector(layout.neq);
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    const double y = records.observation[std::size_t(i)];
    ForEachDesignValue<true>(s, layout, records, i, [&](std::int32_t j, double x) {
      if (j >= 2) r[std::size_t(j)] = r[std::size_t(j)] + y * x;
    });
    r[1] = r[1] + y;
    const std::int32_t p = AdditivePositionOf(layout, records, i);
    r[std::size_t(p)] = r[std::size_t(p)] + y;
  }
  // The permanent environmental effects meet the records exactly as the
  // additive genetic effects of animals 1 .. nanimdata do.
  for (std::int32_t a = 1; a <= layout.nanimdata; ++a) {
    r[std::size_t(PermanentPosition(layout, a))] = r[std::size_t(AdditivePosition(layout, a))];
  }
  return r;
}

// Records grouped by animal (1 .. nanimdata), file order kept within an
// animal: animal a's records are record[first[a] .. first[a + 1]).
struct RecordsByAnimal {
  std::vector<std::int64_t> first;
  UnfilledVector<std::int32_t> record;
};

RecordsByAnimal GroupRecords(const DataRecords& records, std::int32_t ndata, std::int32_t nanimdata) {
  RecordsByAnimal g;
  g.first.assign(std::size_t(nanimdata > 0 ? nanimdata : 0) + 2, 0);
  for (std::int32_t i = 1; i <= ndata; ++i) ++g.first[std::size_t(records.animal[std::size_t(i)]) + 1];
  std::partial_sum(g.first.begin(), g.first.end(), g.first.begin());
  g.record.resize(std::size_t(ndata > 0 ? ndata : 0));
  std::vector<std::int64_t> next(g.first);
  for (std::int32_t i = 1; i <= ndata; ++i)
    g.record[std::size_t(next[std::size_t(records.animal[std::size_t(i)])]++)] = i;
  return g;
}

// The pedigree records that hold each animal (as the animal, its sire or
// its dam), in file order: the records that contribute to its row of A^-1.
struct PedigreeByAnimal {
  std::vector<std::int64_t> first;
  UnfilledVector<std::int32_t> record;  // 0-based index into the pedigree
};

template <typename Visit>
void ForEachHolder(const PedigreeRecord& rec, Visit&& visit) {
  visit(rec.animal);
  if (rec.sire != 0 && rec.sire != rec.animal) visit(rec.sire);
  if (rec.dam != 0 && rec.dam != rec.animal && rec.dam != rec.sire) visit(rec.dam);
}

PedigreeByAnimal IndexPedigree(const std::vector<PedigreeRecord>& pedigree, std::int32_t nped) {
  PedigreeByAnimal index;
  index.first.assign(std::size_t(nped > 0 ? nped : 0) + 2, 0);
  for (const PedigreeRecord& rec : pedigree)
    ForEachHolder(rec, [&](std::int32_t a) { ++index.first[std::size_t(a) + 1]; });
  std::partial_sum(index.first.begin(), index.first.end(), index.first.begin());
  index.record.resize(std::size_t(index.first.back()));
  std::vector<std::int64_t> next(index.first);
  for (std::size_t k = 0; k < pedigree.size(); ++k) {
    ForEachHolder(pedigree[k],
                  [&](std::int32_t a) { index.record[std::size_t(next[std::size_t(a)]++)] = std::int32_t(k); });
  }
  return index;
}

using Contributions = std::vector<std::pair<std::int32_t, double>>;

// Row i of A^-1: the contributions of the records that hold animal i, in
// record order, sorted stably by column and summed, so that every element
// adds its contributions in record order as the dense build does. Calls
// emit(j, A^-1(i, j)) for the columns j != i whose element is not zero, in
// increasing j, and returns A^-1(i, i).
template <typename Emit>
double InverseRow(std::int32_t i, const PedigreeByAnimal& index, const std::vector<PedigreeRecord>& pedigree,
                  const double* inbreeding, Contributions& row, Emit&& emit) {
  row.clear();
  for (std::int64_t k = index.first[std::size_t(i)]; k < index.first[std::size_t(i) + 1]; ++k) {
    ForEachInverseContribution(pedigree[std::size_t(index.record[std::size_t(k)])], inbreeding,
                               [&](std::int32_t r, std::int32_t j, double v) {
                                 if (r == i) row.emplace_back(j, v);
                               });
  }
  std::stable_sort(row.begin(), row.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
  double diagonal = 0.0;
  for (auto it = row.begin(); it != row.end();) {
    const std::int32_t j = it->first;
    double sum = 0.0;
    for (; it != row.end() && it->first == j; ++it) sum = sum + it->second;
    if (j == i) {
      diagonal = sum;
    } else if (sum != 0.0) {
      emit(j, sum);
    }
  }
  return diagonal;
}

// A part's working space for the rows of its animals.
struct AnimalScratch {
  explicit AnimalScratch(std::int32_t nfixcol)
      : sum(std::size_t(nfixcol) + 1, 0.0), touched(std::size_t(nfixcol) + 1, 0) {}
  std::vector<double> sum;
  std::vector<char> touched;
  std::vector<std::int32_t> columns;
  Contributions inverse;
};

// The fixed-by-animal block X'Z for animal a: calls emit(j, C(j, p)) for
// the fixed columns j (the mean's included) that its records meet and whose
// element is not zero, in increasing j, each element summed over its records
// in file order; returns its number of records, Z'Z.
template <typename Emit>
double AnimalFixedColumns(const RunSettings& s, const EquationLayout& layout, const DataRecords& records,
                          const RecordsByAnimal& byAnimal, std::int32_t a, AnimalScratch& w, Emit&& emit) {
  double count = 0.0;
  w.columns.clear();
  for (std::int64_t k = byAnimal.first[std::size_t(a)]; k < byAnimal.first[std::size_t(a) + 1]; ++k) {
    count = count + 1.0;
    ForEachDesignValue<true>(s, layout, records, byAnimal.record[std::size_t(k)], [&](std::int32_t j, double x) {
      w.sum[std::size_t(j)] = w.sum[std::size_t(j)] + x;
      if (!w.touched[std::size_t(j)]) w.touched[std::size_t(j)] = 1, w.columns.push_back(j);
    });
  }
  std::sort(w.columns.begin(), w.columns.end());
  for (const std::int32_t j : w.columns) {
    if (w.sum[std::size_t(j)] != 0.0) emit(j, w.sum[std::size_t(j)]);
    w.sum[std::size_t(j)] = 0.0;
    w.touched[std::size_t(j)] = 0;
  }
  return count;
}

}  // namespace

SparseEquations AssembleSparseEquations(const LoadedModel& m, const std::vector<double>& inbreeding,
                                        const BeforeAllocatingRows& beforeAllocating, int partCount) {
  const RunSettings& s = m.settings;
  const EquationLayout& layout = m.layout;
  const DataRecords& records = m.records;
  const std::int32_t f = layout.nfixcol, nped = layout.nped, nanimdata = layout.nanimdata, neq = layout.neq;
  const std::int32_t e0 = f + nped;  // animal a's permanent environmental effect is at e0 + a
  const double* inbred = inbreeding.empty() ? nullptr : inbreeding.data();

  SparseEquations eq;
  eq.r = RightHandSide(s, layout, records);
  eq.dataDiagonal = MakeVector(neq);
  eq.inverseDiagonal = MakeVector(nped);
  const FixedRows fixed = FixedBlock(s, layout, records);
  eq.levelBlock = fixed.levelBlock;
  const RecordsByAnimal byAnimal = GroupRecords(records, s.ndata, nanimdata);
  const PedigreeByAnimal byPedigree = IndexPedigree(m.pedigree, nped);

  // The animals' rows are counted, then written, in the same parts. Per
  // part and fixed column: how many of the part's animals meet the column;
  // then where the part's entries begin in the column's row.
  const Parts parts = partCount > 0 ? SplitRange(1, std::int64_t(nped) + 1, partCount, 1)
                                    : SplitRange(1, std::int64_t(nped) + 1, BuildThreads(), 1 << 14);
  const std::size_t width = std::size_t(f) + 1;
  std::vector<std::int64_t> meets(std::size_t(parts.count) * width, 0);
  SparseRows& w = eq.rows;
  w = MakeSparseRows(neq);  // row i's length goes to start[i + 1]
  RunParts(parts, [&](int p, std::int64_t from, std::int64_t to) {
    AnimalScratch scratch(f);
    std::int64_t* meetsHere = meets.data() + std::size_t(p) * width;
    for (std::int32_t a = std::int32_t(from); a < to; ++a) {
      std::int64_t fixedEntries = 0, inverseEntries = 0;
      double count = 0.0;
      if (a <= nanimdata) {
        count = AnimalFixedColumns(s, layout, records, byAnimal, a, scratch, [&](std::int32_t j, double) {
          ++fixedEntries;
          ++meetsHere[j];
        });
      }
      eq.inverseDiagonal[std::size_t(a)] = InverseRow(a, byPedigree, m.pedigree, inbred, scratch.inverse,
                                                      [&](std::int32_t, double) { ++inverseEntries; });
      // Its own other effect, when its records give the pair an element.
      const std::int64_t own = a <= nanimdata && count != 0.0 ? 1 : 0;
      w.start[std::size_t(f + a) + 1] = fixedEntries + inverseEntries + own;
      eq.dataDiagonal[std::size_t(f + a)] = count;
      if (a <= nanimdata) {
        w.start[std::size_t(e0 + a) + 1] = fixedEntries + own;
        eq.dataDiagonal[std::size_t(e0 + a)] = count;
      }
    }
  });
  // A fixed row: its fixed columns, then the additive and the permanent
  // environmental columns of every animal that meets it (all of them have
  // records, so both).
  std::vector<std::int64_t> meeting(width, 0);
  for (int p = 0; p < parts.count; ++p) {
    for (std::size_t j = 1; j < width; ++j) meeting[j] += meets[std::size_t(p) * width + j];
  }
  for (std::int32_t j = 1; j <= f; ++j) {
    std::int64_t offDiagonal = 0;
    for (std::int64_t k = fixed.start[std::size_t(j)]; k < fixed.start[std::size_t(j) + 1]; ++k) {
      if (fixed.column[std::size_t(k)] == j) {
        eq.dataDiagonal[std::size_t(j)] = fixed.value[std::size_t(k)];
      } else {
        ++offDiagonal;
      }
    }
    w.start[std::size_t(j) + 1] = offDiagonal + 2 * meeting[std::size_t(j)];
  }
  std::partial_sum(w.start.begin(), w.start.end(), w.start.begin());
  const std::int64_t entries = w.start[std::size_t(neq) + 1];
  if (beforeAllocating) beforeAllocating(entries);
  w.column.resize(std::size_t(entries));
  w.value.resize(std::size_t(entries));

  for (std::int32_t j = 1; j <= f; ++j) {
    std::int64_t k = w.start[std::size_t(j)];
    for (std::int64_t t = fixed.start[std::size_t(j)]; t < fixed.start[std::size_t(j) + 1]; ++t) {
      if (fixed.column[std::size_t(t)] == j) continue;
      w.column[std::size_t(k)] = fixed.column[std::size_t(t)];
      w.value[std::size_t(k++)] = fixed.value[std::size_t(t)];
    }
    for (int p = 0; p < parts.count; ++p) {
      const std::int64_t n = meets[std::size_t(p) * width + std::size_t(j)];
      meets[std::size_t(p) * width + std::size_t(j)] = k;
      k += n;
    }
  }
  RunParts(parts, [&](int p, std::int64_t from, std::int64_t to) {
    AnimalScratch scratch(f);
    std::int64_t* next = meets.data() + std::size_t(p) * width;
    std::int32_t* column = w.column.data();
    double* value = w.value.data();
    for (std::int32_t a = std::int32_t(from); a < to; ++a) {
      std::int64_t k = w.start[std::size_t(f + a)];
      double count = 0.0;
      if (a <= nanimdata) {
        std::int64_t q = w.start[std::size_t(e0 + a)];
        count = AnimalFixedColumns(s, layout, records, byAnimal, a, scratch, [&](std::int32_t j, double v) {
          column[k] = j;
          value[k++] = v;
          column[q] = j;
          value[q++] = v;
          const std::int64_t t = next[j]++;
          column[t] = f + a;
          value[t] = v;
          column[t + meeting[std::size_t(j)]] = e0 + a;
          value[t + meeting[std::size_t(j)]] = v;
        });
        if (count != 0.0) {
          column[q] = f + a;
          value[q] = count;
        }
      }
      InverseRow(a, byPedigree, m.pedigree, inbred, scratch.inverse, [&](std::int32_t j, double v) {
        column[k] = f + j;
        value[k++] = v;
      });
      if (a <= nanimdata && count != 0.0) {
        column[k] = e0 + a;
        value[k] = count;
      }
    }
  });
  return eq;
}

SparseRows BuildSparseInverseRelationship(const std::vector<PedigreeRecord>& pedigree, std::int32_t nped,
                                          const std::vector<double>& inbreeding) {
  const PedigreeByAnimal index = IndexPedigree(pedigree, nped);
  const double* f = inbreeding.empty() ? nullptr : inbreeding.data();
  SparseRows m = MakeSparseRows(nped);
  Contributions scratch, row;
  for (std::int32_t i = 1; i <= nped; ++i) {
    row.clear();
    const double diagonal =
        InverseRow(i, index, pedigree, f, scratch, [&](std::int32_t j, double v) { row.emplace_back(j, v); });
    bool diagonalDone = diagonal == 0.0;
    for (const auto& [j, v] : row) {
      if (!diagonalDone && j > i) AppendEntry(m, i, diagonal), diagonalDone = true;
      AppendEntry(m, j, v);
    }
    if (!diagonalDone) AppendEntry(m, i, diagonal);
    FinishRow(m, i);
  }
  return m;
}
