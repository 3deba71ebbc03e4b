#pragma once
// Effective sample size (ESS) of the mean of one or more chains.
#include <cstddef>
#include <vector>

#include "autocovariance.h"

namespace summary {

// Fewest draws per chain of the effective sample sizes of split chains
// (convergence.h): each half must hold the 3 draws the estimator works with.
constexpr std::size_t kMinDrawsForEss = 6;
constexpr std::size_t kMinDrawsPerEstimatorChain = 3;

// ESS of the chains taken as they are (see autocovariance.h); all chains
// must have the same length. The number of draws when they are all equal;
// NaN when a chain has fewer than kMinDrawsPerEstimatorChain.
double EffectiveSampleSize(std::span<const ChainView> chains);
double EffectiveSampleSize(const Chains& chains);
double EffectiveSampleSize(LaggedAutocovariances& acovs);

// Variance of the chain's spectral density at frequency zero (the
// asymptotic variance sigma^2 * tau of the chain mean times n), estimated by
// the same initial monotone sequence: acov[0] * n / ESS; 0 for a constant chain.
double SpectralDensityAtZero(std::span<const double> chain);

}  // namespace summary
