#pragma once
// Potential scale reduction factor R-hat (see convergence.h for the one reported).
#include <cstddef>
#include <span>

#include "split_chains.h"

namespace summary {

// Fewest draws per chain: each half must have at least two.
constexpr std::size_t kMinDrawsForRhat = 4;

// The R-hat of Gelman and Rubin of chains as they are given (already split,
// and rank-normalised or folded as convergence.h does it), eqs. 1-4 of
// Vehtari et al. (2021). NaN for fewer than 2 chains of 2 draws or constant draws.
double BasicRhat(std::span<const ChainView> chains);

}  // namespace summary
