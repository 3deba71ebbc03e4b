#pragma once
// The draw of one equation position's T effects together (one per trait)
// from their full conditional: normal with precision Q (T x T) and mean
// Q^-1 c, each effect within its trait's bound. With Q = L L' the draw is
// x = L^-T (L^-1 c + z), z standard normal (T deviates, in trait order): its
// mean is Q^-1 c and its covariance L^-T L^-1 = Q^-1. A draw with any effect
// outside its bound is drawn again whole (rejection sampling of the
// truncated normal, as the single-trait sweep does).
#include <cmath>
#include <cstdint>

#include "sampler/deviates.h"
#include "sampler/location_sweep.h"
#include "sampler/trait_matrix.h"

// x ~ N(Q^-1 c, Q^-1) truncated to [-bound(t), bound(t)] in every trait t.
// `position` names the equation in the message of a position that keeps
// rejecting (its first trait's conditional mean and standard deviation).
template <typename Generator>
TraitVector DrawTraitBlock(const TraitMatrix& q, TraitVector c, const TraitVector& bound, Generator& generator,
                           SamplerStats& stats, std::int32_t position) {
  const int n = q.n;
  TraitMatrix l;
  if (!CholeskyLower(q, l)) InternalError("the precision of the effects of one position is not positive definite");
  SolveLower(l, c);
  std::int64_t rejections = 0;
  for (;;) {
    TraitVector x = c;
    for (int t = 0; t < n; ++t) x[std::size_t(t)] = x[std::size_t(t)] + XNOR(generator);
    SolveLowerTransposed(l, x);
    bool inside = true;
    for (int t = 0; t < n; ++t) {
      const double b = bound[std::size_t(t)];
      inside = inside && -b <= x[std::size_t(t)] && x[std::size_t(t)] <= b;
    }
    if (inside) [[likely]]
      return x;
    ++stats.rejectedAttempts;
    if (++rejections == kMaxConsecutiveRejections) {
      TraitVector mean = c;
      SolveLowerTransposed(l, mean);
      const TraitMatrix covariance = InverseFromCholesky(l);
      ThrowEndlessRejection(position, mean[0], std::sqrt(covariance(0, 0)), bound[0]);
    }
  }
}
