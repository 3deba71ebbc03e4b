#pragma once
// Potential scale reduction factor R-hat.
#include <cstddef>
#include <vector>

namespace repgibbs::summary {

// Fewest draws per chain: each half must have at least two.
constexpr std::size_t kMinDrawsForRhat = 4;

// Split-R-hat of the rank-normalised draws (Vehtari, Gelman, Simpson,
// Carpenter and Buerkner 2021, Bayesian Analysis 16(2), section 4.1). Uses
// the first n draws of every chain, n the shortest chain. Works with a
// single chain too (its two halves are compared). NaN when the draws are
// constant or too few.
double split_rhat(const std::vector<std::vector<double>>& chains);

// The classic R-hat of Gelman and Rubin on already split chains, eqs. 3-4.
double basic_rhat(const std::vector<std::vector<double>>& chains);

}  // namespace repgibbs::summary
