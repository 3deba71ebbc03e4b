#include "model/sparse_assembly.h"

#include <algorithm>
#include <numeric>

#include "io/run_error.h"
#include "model/design.h"

namespace {

// X without its mean column, by record, non-zero values only.
SparseRows CodeSparseDesign(const RunSettings& s, const EquationLayout& layout, const DataRecords& records) {
  SparseRows x = MakeSparseRows(s.ndata);
  x.column.reserve(std::size_t(s.ndata > 0 ? s.ndata : 0) * std::size_t(s.nfix + s.ncov + 1));
  x.value.reserve(x.column.capacity());
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    ForEachDesignValue<true>(s, layout, records, i, [&](std::int32_t j, double v) {
      if (j >= 2) AppendEntry(x, j, v);
    });
    FinishRow(x, i);
  }
  return x;
}

// Fixed-by-fixed block X'X, lower triangle, accumulated record by record.
std::vector<double> FixedBlock(const SparseRows& x, const EquationLayout& layout, std::int32_t ndata) {
  const std::size_t n = std::size_t(layout.nfixcol) + 1;
  if (double(n) * double(n) * 8.0 > 4e9) {
    throw RunError("the fixed part of the model has " + std::to_string(layout.nfixcol) +
                   " equations; more than 20000 is not supported");
  }
  std::vector<double> f(n * n, 0.0);
  for (std::int32_t i = 1; i <= ndata; ++i) {
    f[1 * n + 1] = f[1 * n + 1] + 1.0;
    for (std::int64_t a = x.start[i]; a < x.start[i + 1]; ++a) {
      const std::int32_t j = x.column[a];
      const double xj = x.value[a];
      f[j * n + 1] = f[j * n + 1] + xj;
      f[j * n + j] = f[j * n + j] + xj * xj;
      for (std::int64_t b = x.start[i]; b < a; ++b) {
        f[j * n + x.column[b]] = f[j * n + x.column[b]] + x.value[b] * xj;
      }
    }
  }
  return f;
}

// The fixed-by-animal block X'Z: for every animal, its non-zero columns and
// values, accumulated over its records in file order.
struct AnimalColumns {
  std::vector<std::int64_t> start;   // per animal 1 .. nped, nped + 2 offsets
  std::vector<std::int32_t> column;  // fixed columns, increasing
  std::vector<double> value;
  std::vector<double> count;         // records of each animal, Z'Z
};

AnimalColumns FixedByAnimal(const SparseRows& x, const EquationLayout& layout, const DataRecords& records,
                            std::int32_t ndata) {
  const std::int32_t nped = layout.nped;
  // Records grouped by animal, file order kept within an animal.
  std::vector<std::int64_t> first(std::size_t(nped) + 2, 0);
  for (std::int32_t i = 1; i <= ndata; ++i) ++first[std::size_t(records.additivePosition[i] - layout.nfixcol) + 1];
  std::partial_sum(first.begin(), first.end(), first.begin());
  std::vector<std::int32_t> byAnimal(std::size_t(ndata > 0 ? ndata : 0));
  {
    std::vector<std::int64_t> next(first.begin(), first.end());
    for (std::int32_t i = 1; i <= ndata; ++i) byAnimal[std::size_t(next[std::size_t(records.additivePosition[i] - layout.nfixcol)]++)] = i;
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

SparseEquations AssembleSparseEquations(const RunSettings& s, const EquationLayout& layout, const DataRecords& records) {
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
    r[records.additivePosition[i]] = r[records.additivePosition[i]] + y;
  }
  for (std::int32_t k = 0; k < nanimdata; ++k) r[e0 + k] = r[a0 + k];

  const std::vector<double> fixed = FixedBlock(x, layout, s.ndata);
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
  c.column.reserve(n * n + 4 * animals.column.size() + 3 * std::size_t(nped) + 3 * std::size_t(nanimdata));
  c.value.reserve(c.column.capacity());
  for (std::int32_t j = 1; j <= nfixcol; ++j) {
    for (std::int32_t k = 1; k <= nfixcol; ++k) {
      const double v = k <= j ? fixed[std::size_t(j) * n + std::size_t(k)] : fixed[std::size_t(k) * n + std::size_t(j)];
      if (v != 0.0) AppendEntry(c, k, v);
    }
    for (std::int64_t t = fixedStart[std::size_t(j)]; t < fixedStart[std::size_t(j) + 1]; ++t) {
      AppendEntry(c, nfixcol + fixedAnimal[std::size_t(t)], fixedValue[std::size_t(t)]);
    }
    for (std::int64_t t = fixedStart[std::size_t(j)]; t < fixedStart[std::size_t(j) + 1]; ++t) {
      if (fixedAnimal[std::size_t(t)] <= nanimdata) AppendEntry(c, e0 - 1 + fixedAnimal[std::size_t(t)], fixedValue[std::size_t(t)]);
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

SparseRows BuildSparseInverseRelationship(const std::vector<PedigreeRecord>& pedigree, std::int32_t nped) {
  // Contributions bucketed by row, then each row sorted by column and summed.
  // Every contribution is a multiple of 0.5 and every sum is exact, so the
  // order in which an element's contributions are added does not matter.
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
      ForEachInverseContribution(rec, [&](std::int32_t i, std::int32_t j, double v) {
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
    std::sort(first, last, [](const Entry& p, const Entry& q) { return p.column < q.column; });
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
