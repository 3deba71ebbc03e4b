#pragma once
// Matrices with one row and one column per trait (a few at most), held in
// fixed storage so that the sweep's per-animal blocks never allocate:
// covariance matrices (R0, G0, P0), their inverses, Cholesky factors and the
// T x T blocks of the equations. Indices are 0-based, row-major.
#include <array>
#include <cstdint>

// The largest number of traits a run may fit (labels such as "VE_10" still
// fit their field; the per-animal blocks stay on the stack).
inline constexpr int kMaxTraits = 10;

struct TraitMatrix {
  int n = 0;
  std::array<double, kMaxTraits * kMaxTraits> a{};

  double& operator()(int i, int j) { return a[std::size_t(i * kMaxTraits + j)]; }
  double operator()(int i, int j) const { return a[std::size_t(i * kMaxTraits + j)]; }
};

using TraitVector = std::array<double, kMaxTraits>;

// An n x n matrix of zeros, and one with `diagonal` on its diagonal.
TraitMatrix ZeroTraitMatrix(int n);
TraitMatrix DiagonalTraitMatrix(int n, double diagonal);

// The lower Cholesky factor L of a symmetric positive definite matrix
// (a = L L'), formed column by column; false (and L unusable) when a pivot
// is not positive and finite.
bool CholeskyLower(const TraitMatrix& a, TraitMatrix& l);

// The inverse of a lower triangular matrix with a non-zero diagonal (lower
// triangular again).
TraitMatrix InverseLower(const TraitMatrix& l);

// a^-1 of a symmetric positive definite matrix from its Cholesky factor:
// (L^-1)' L^-1, exactly symmetric.
TraitMatrix InverseFromCholesky(const TraitMatrix& l);

// m m' of any square m (exactly symmetric).
TraitMatrix TimesOwnTranspose(const TraitMatrix& m);

// Solves L w = c in place (forward substitution), and L' x = w in place
// (backward substitution), over the first n elements.
void SolveLower(const TraitMatrix& l, TraitVector& c);
void SolveLowerTransposed(const TraitMatrix& l, TraitVector& w);

// y = m x over the first n elements.
TraitVector MultiplyTraits(const TraitMatrix& m, const TraitVector& x);
