#pragma once
// Geweke's convergence diagnostic for one chain.
#include <cstddef>
#include <span>

namespace summary {

// The first 10 % must hold enough draws to estimate its spectral density.
constexpr std::size_t kMinDrawsForGeweke = 60;

// z = (mean_A - mean_B) / sqrt(S_A(0)/n_A + S_B(0)/n_B), A the first 10 %
// and B the last 50 % of the chain (Geweke 1992, in Bayesian Statistics 4,
// 169-193, eq. 9). S(0), the spectral density at frequency zero, is each
// part's variance times an integrated autocorrelation time, n / ESS, from
// Geyer's (1992) initial monotone sequence, the estimator of the ESS (R's
// coda fits an AR model to each part instead): the larger of the two
// parts' own. Under the hypothesis tested the chain is stationary and the
// parts share one; estimated from the first 10 % alone, a few hundred
// draws, it comes out too small about half the time, and z spreads beyond
// N(0,1) where a correction for many tests flags (1 000 draws at lag-1
// autocorrelation 0.7: 0.55 % of |z| above 3.5, against 0.05 % for N(0,1);
// 0.1 % with the larger). The last half's is not taken alone: a trend at
// the start reaches into it less. NaN with fewer than kMinDrawsForGeweke
// draws or constant parts.
double GewekeZ(std::span<const double> chain);

}  // namespace summary
