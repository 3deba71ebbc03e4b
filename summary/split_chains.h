#pragma once
// The chain transformations of the rank-normalised diagnostics (Vehtari,
// Gelman, Simpson, Carpenter and Buerkner 2021, Bayesian Analysis 16(2),
// 667-718): splitting each chain in halves and the indicator of a
// quantile. Folding about the median is done as the ranks are taken
// (rank_normal.h).
#include <span>
#include <vector>

#include "working_buffer.h"

namespace summary {

using Chains = std::vector<std::vector<double>>;

// Draws of a chain, or of a part of one, read in place: a long run's
// chains are hundreds of megabytes, and the diagnostics only read them.
using ChainView = std::span<const double>;
using ChainViews = std::vector<ChainView>;

// The first n draws of every chain.
ChainViews FirstDraws(const Chains& chains, std::size_t n);

// Each chain of n draws becomes its first and its last floor(n/2) draws; the
// middle draw of an odd chain is left out (section 3.1: halves that differ
// show a trend within a chain). n is the length of the shortest chain.
ChainViews SplitChains(std::span<const ChainView> chains);

// I(x <= q), q a quantile of all draws (section 4.3): its effective sample
// size is that of the quantile. Written into `buffer`, which the views
// returned point into.
ChainViews IndicatorAtMost(std::span<const ChainView> chains, double q, WorkingBuffer& buffer);

}  // namespace summary
