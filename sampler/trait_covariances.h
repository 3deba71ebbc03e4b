#pragma once
// The covariance matrices of a chain with several traits: R0 (residual),
// G0 (additive genetic) and P0 (permanent environmental), T x T each.
#include "sampler/trait_matrix.h"

struct TraitCovariances {
  TraitMatrix r0, g0, p0;
};

// R0, G0, P0 with `ve`, `va`, `vpe` on their diagonals, one per trait.
TraitCovariances DiagonalCovariances(const TraitVector& ve, const TraitVector& va, const TraitVector& vpe, int traits);

// s + c, element by element, for the sums of the saved cycles.
void AddCovariances(TraitCovariances& sums, const TraitCovariances& c);

// The number of traits (0 for a single-trait chain, whose matrices are empty).
inline int TraitsOf(const TraitCovariances& c) { return c.r0.n; }
