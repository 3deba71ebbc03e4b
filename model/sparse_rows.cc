/*
 * Creates an empty matrix stored by rows, and reads single elements from it by a binary search
 * within one row.
 */
#include "model/sparse_rows.h"

#include <algorithm>

SparseRows MakeSparseRows(std::int64_t rows) {
  SparseRows m;
  m.rows = rows > 0 ? rows : 0;
  // There are rows + 2 offsets so that FinishRow(rows) can write start[rows + 1].
  m.start.assign(std::size_t(m.rows) + 2, 0);
  return m;
}

double SparseAt(const SparseRows& m, std::int64_t i, std::int32_t j) {
  const auto first = m.column.begin() + m.start[i];
  const auto last = m.column.begin() + m.start[i + 1];
  const auto it = std::lower_bound(first, last, j);
  return (it != last && *it == j) ? m.value[std::size_t(it - m.column.begin())] : 0.0;
}
