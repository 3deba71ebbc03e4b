#pragma once
// The effective sample sizes and R-hat of one parameter, as published by
// Vehtari, Gelman, Simpson, Carpenter and Buerkner (2021, "Rank-normalization,
// folding, and localization: an improved R-hat for assessing convergence of
// MCMC", Bayesian Analysis 16(2), 667-718) and computed by Stan and the R
// package posterior. Computed together because they share the sorted draws,
// the split chains and their rank normalisation.
#include <cstddef>
#include <span>
#include <vector>

#include "split_chains.h"
#include "working_buffer.h"

namespace summary {

struct ConvergenceFigures {
  // Geyer's estimator (effective_sample_size.h) on transformed split chains:
  double essBulk;  // rank-normalised (section 4.1, eq. 14): the centre of the distribution
  double essTail;  // smaller of the 5 % and 95 % quantile indicators (section 4.3)
  double essMean;  // values as they are (sections 3.1-3.2): the MCSE of the mean rests on it
  // Split-R-hat (eqs. 1-4) of the rank-normalised split chains (bulk) and
  // of the same folded about the median (section 4.2: the spread, which
  // the bulk value misses), and the reported R-hat, the larger of the two.
  double bulkRhat, foldedRhat, rhat;
};

// Uses the first n draws of every chain, n the shortest. Works with a single
// chain too (its halves are compared). A figure is NaN when the draws are
// constant or too few: the ESS need kMinDrawsForEss draws per chain, R-hat
// kMinDrawsForRhat.
// The quantiles of all draws the figures use (the tail indicators at 5 and
// 95 %, the folding about the median), from the draws sorted.
struct DrawQuantiles {
  double p05, median, p95;
};
DrawQuantiles QuantilesForConvergence(std::span<const double> sorted);

ConvergenceFigures ConvergenceFiguresOf(const Chains& chains);

// The same of chains of one length, read in place, with the quantiles of
// all their draws (a caller that has sorted them already); the
// transformed draws are worked out in `buffer`, one at a time.
ConvergenceFigures ConvergenceFiguresOf(std::span<const ChainView> chains, const DrawQuantiles& quantiles,
                                        WorkingBuffer& buffer);

}  // namespace summary
