/*
 * Rebuilds a chain's dense working matrix W from the engine's shared C and A^-1, and reads the
 * diagonals the pre-chain checks need.
 */
#include "sampler/dense_engine.h"

#include <algorithm>

void RebuildWorkingCoefficients(DenseChain& chain, double lambdaA, double lambdaP,
                                const std::vector<double>& lambdaRandom) {
  const DenseEngine& engine = *chain.engine;
  const EquationLayout& l = *engine.layout;
  DenseMatrix& w = chain.working;
  const DenseMatrix& c = *engine.c;
  const DenseMatrix& ainv = *engine.ainv;
  // W starts as a full copy of C, so each rebuild drops the previous sweep's lambdas before the
  // new ones are added.
  std::copy(c.values.begin(), c.values.end(), w.values.begin());
  const std::int32_t f = l.nfixcol;
  for (std::int32_t i = 1; i <= l.nped; ++i) {
    double* wrow = w.Row(f + i);
    const double* crow = c.Row(f + i);
    // Row i of A^-1 belongs to equation nfixcol + i.
    const double* arow = ainv.Row(i);
    for (std::int32_t k = 1; k <= l.nped; ++k) wrow[f + k] = crow[f + k] + lambdaA * arow[k];
  }
  // Every equation after the additive block, through neq, gets lambdaP on its diagonal.
  for (std::int32_t m = f + l.nped + 1; m <= l.neq; ++m) w(m, m) = w(m, m) + lambdaP;
  // lambdaRandom[r] pairs with layout.randomEffects[r]; an empty vector adds nothing.
  for (std::size_t r = 0; r < lambdaRandom.size(); ++r) {
    const std::int32_t effect = l.randomEffects[r];
    const std::int32_t first = l.firstColumn[std::size_t(effect)];
    for (std::int32_t m = first; m < first + l.levelColumns[std::size_t(effect)]; ++m) {
      w(m, m) = w(m, m) + lambdaRandom[r];
    }
  }
}

std::vector<double> DataDiagonal(const DenseEngine& engine) {
  std::vector<double> d = MakeVector(engine.layout->neq);
  for (std::int32_t i = 1; i <= engine.layout->neq; ++i) d[i] = (*engine.c)(i, i);
  return d;
}

std::vector<double> InverseDiagonal(const DenseEngine& engine) {
  std::vector<double> d = MakeVector(engine.layout->nped);
  for (std::int32_t a = 1; a <= engine.layout->nped; ++a) d[a] = (*engine.ainv)(a, a);
  return d;
}
