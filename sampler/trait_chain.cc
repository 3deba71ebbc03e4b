/*
 * Forms the per-trait report vectors from the interleaved solutions, starts the three covariance
 * matrices diagonal, and adds a cycle's matrices to the sums of the saved cycles.
 */
#include "sampler/trait_chain.h"

void BuildTraitReports(const EquationLayout& l, int traits, const std::vector<double>& x, std::vector<double>& report) {
  // b is 1-based like the single-trait solution, so slot 0 stays unused; effect i of trait t sits
  // in x at i * traits + t.
  std::vector<double> b(std::size_t(l.nfixcol) + 1, 0.0), r(std::size_t(l.nrep) + 1, 0.0);
  for (int t = 0; t < traits; ++t) {
    for (std::int32_t i = 1; i <= l.nfixcol; ++i) b[std::size_t(i)] = x[std::size_t(i) * std::size_t(traits) + std::size_t(t)];
    BuildReportVector(l, b, r);
    // Example: with 2 traits and nrep 3, trait 1's element m = 1 goes to report[4].
    for (std::int32_t m = 1; m <= l.nrep; ++m) report[std::size_t(t) * std::size_t(l.nrep) + std::size_t(m)] = r[std::size_t(m)];
  }
}

TraitCovariances DiagonalCovariances(const TraitVector& ve, const TraitVector& va, const TraitVector& vpe, int traits) {
  TraitCovariances c{ZeroTraitMatrix(traits), ZeroTraitMatrix(traits), ZeroTraitMatrix(traits)};
  for (int t = 0; t < traits; ++t) {
    c.r0(t, t) = ve[std::size_t(t)];
    c.g0(t, t) = va[std::size_t(t)];
    c.p0(t, t) = vpe[std::size_t(t)];
  }
  return c;
}

void AddCovariances(TraitCovariances& sums, const TraitCovariances& c) {
  // s->n takes c's size, so sums that start as empty matrices (n = 0) grow to T x T on the first
  // add.
  for (auto [s, m] : {std::pair{&sums.r0, &c.r0}, std::pair{&sums.g0, &c.g0}, std::pair{&sums.p0, &c.p0}}) {
    s->n = m->n;
    for (int i = 0; i < m->n; ++i)
      for (int j = 0; j < m->n; ++j) (*s)(i, j) = (*s)(i, j) + (*m)(i, j);
  }
}
