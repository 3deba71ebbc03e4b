/*
 * Small dense kernels on the first n rows and columns of a fixed T x T array. The block draw
 * factors a precision with CholeskyLower and then solves with SolveLower and SolveLowerTransposed.
 * Covariance inverses go from CholeskyLower through InverseFromCholesky, which chains
 * InverseLower, a transpose and TimesOwnTranspose.
 */
#include "sampler/trait_matrix.h"

#include <cmath>

TraitMatrix ZeroTraitMatrix(int n) {
  TraitMatrix m;
  // The array is value-initialised, so every element outside the first n rows and columns stays
  // zero.
  m.n = n;
  return m;
}

TraitMatrix DiagonalTraitMatrix(int n, double diagonal) {
  TraitMatrix m = ZeroTraitMatrix(n);
  for (int i = 0; i < n; ++i) m(i, i) = diagonal;
  return m;
}

bool CholeskyLower(const TraitMatrix& a, TraitMatrix& l) {
  const int n = a.n;
  l = ZeroTraitMatrix(n);
  for (int j = 0; j < n; ++j) {
    // Only a's diagonal and lower triangle are read. Example: a = [[4,2],[2,5]] gives l(0,0) = 2,
    // l(1,0) = 1, then d = 5 - 1 = 4 and l(1,1) = 2.
    double d = a(j, j);
    for (int k = 0; k < j; ++k) d = d - l(j, k) * l(j, k);
    // !(d > 0) also rejects NaN pivots.
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    const double root = std::sqrt(d);
    l(j, j) = root;
    for (int i = j + 1; i < n; ++i) {
      double s = a(i, j);
      for (int k = 0; k < j; ++k) s = s - l(i, k) * l(j, k);
      l(i, j) = s / root;
    }
  }
  return true;
}

TraitMatrix InverseLower(const TraitMatrix& l) {
  const int n = l.n;
  TraitMatrix inv = ZeroTraitMatrix(n);
  for (int j = 0; j < n; ++j) {
    inv(j, j) = 1.0 / l(j, j);
    for (int i = j + 1; i < n; ++i) {
      double s = 0.0;
      for (int k = j; k < i; ++k) s = s + l(i, k) * inv(k, j);
      inv(i, j) = -s / l(i, i);
    }
  }
  return inv;
}

TraitMatrix TimesOwnTranspose(const TraitMatrix& m) {
  const int n = m.n;
  TraitMatrix p = ZeroTraitMatrix(n);
  for (int i = 0; i < n; ++i) {
    // Each element is summed once and written to both halves, so the result is exactly symmetric.
    for (int j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s = s + m(i, k) * m(j, k);
      p(i, j) = s;
      p(j, i) = s;
    }
  }
  return p;
}

TraitMatrix InverseFromCholesky(const TraitMatrix& l) {
  // a^-1 = L^-T L^-1 = M' M with M = L^-1; M' M is (M')(M')'.
  const TraitMatrix m = InverseLower(l);
  TraitMatrix t = ZeroTraitMatrix(l.n);
  for (int i = 0; i < l.n; ++i) {
    // t = (L^-1)'.
    for (int j = 0; j < l.n; ++j) t(i, j) = m(j, i);
  }
  return TimesOwnTranspose(t);
}

void SolveLower(const TraitMatrix& l, TraitVector& c) {
  for (int i = 0; i < l.n; ++i) {
    double s = c[std::size_t(i)];
    // Each c[k] with k < i is already solved when row i uses it.
    for (int k = 0; k < i; ++k) s = s - l(i, k) * c[std::size_t(k)];
    c[std::size_t(i)] = s / l(i, i);
  }
}

void SolveLowerTransposed(const TraitMatrix& l, TraitVector& w) {
  // Runs from the last row, reading the column of L below the diagonal as L' row i.
  for (int i = l.n - 1; i >= 0; --i) {
    double s = w[std::size_t(i)];
    for (int k = i + 1; k < l.n; ++k) s = s - l(k, i) * w[std::size_t(k)];
    w[std::size_t(i)] = s / l(i, i);
  }
}

TraitVector MultiplyTraits(const TraitMatrix& m, const TraitVector& x) {
  TraitVector y{};
  for (int i = 0; i < m.n; ++i) {
    double s = 0.0;
    for (int k = 0; k < m.n; ++k) s = s + m(i, k) * x[std::size_t(k)];
    y[std::size_t(i)] = s;
  }
  return y;
}
