#pragma once
// The chain transformations of the rank-normalised diagnostics (Vehtari,
// Gelman, Simpson, Carpenter and Buerkner 2021, Bayesian Analysis 16(2),
// 667-718): splitting each chain in halves, folding about the median, and
// the indicator of a quantile.
#include <vector>

namespace summary {

using Chains = std::vector<std::vector<double>>;

// Each chain of n draws becomes its first and its last floor(n/2) draws; the
// middle draw of an odd chain is left out (section 3.1: halves that differ
// show a trend within a chain). n is the length of the shortest chain.
Chains SplitChains(const Chains& chains);

// |x - median| (section 4.2, folded draws), the median being that of all draws.
Chains FoldAbout(const Chains& chains, double median);

// I(x <= q), q a quantile of all draws (section 4.3): its effective sample
// size is that of the quantile.
Chains IndicatorAtMost(const Chains& chains, double q);

}  // namespace summary
