#pragma once
// A matrix stored by rows: row i (1-based) holds the entries
// [start[i], start[i + 1]) of `column` and `value`, columns increasing.
// Offsets are 64-bit so that a model may have more than 2^31 entries.
#include <cstdint>
#include <vector>

#include "model/unfilled_vector.h"

struct SparseRows {
  std::int64_t rows = 0;
  std::vector<std::int64_t> start;      // rows + 2 offsets; start[0] = start[1] = 0
  UnfilledVector<std::int32_t> column;  // 1-based
  UnfilledVector<double> value;
};

// An empty matrix of `rows` rows, ready for AppendEntry / FinishRow.
SparseRows MakeSparseRows(std::int64_t rows);

// Entries are appended row by row, in increasing column order within a row;
// FinishRow(i) closes row i (rows are closed in increasing order).
inline void AppendEntry(SparseRows& m, std::int32_t column, double value) {
  m.column.push_back(column);
  m.value.push_back(value);
}
inline void FinishRow(SparseRows& m, std::int64_t row) { m.start[row + 1] = std::int64_t(m.column.size()); }

inline std::int64_t EntryCount(const SparseRows& m) { return std::int64_t(m.column.size()); }

// The value at (i, j), or 0 when no entry is stored there.
double SparseAt(const SparseRows& m, std::int64_t i, std::int32_t j);
