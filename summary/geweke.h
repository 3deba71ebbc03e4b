#pragma once
// Geweke's convergence diagnostic for one chain.
#include <cstddef>
#include <vector>

namespace summary {

// The first 10 % must hold enough draws to estimate its spectral density.
constexpr std::size_t kMinDrawsForGeweke = 60;

// z = (mean_A - mean_B) / sqrt(S_A(0)/n_A + S_B(0)/n_B), A the first 10 %
// and B the last 50 % of the chain (Geweke 1992, in Bayesian Statistics 4,
// 169-193, eq. 9). S(0), the spectral density at frequency zero, is
// estimated by Geyer's (1992) initial monotone sequence sum of the
// autocovariances, S(0) = acov_0 + 2 sum acov_t, rather than by the AR or
// windowed periodogram fit of R's coda; it needs no window or order choice
// and is the same estimator the ESS uses. Near N(0,1) for a stationary
// chain. NaN with fewer than kMinDrawsForGeweke draws or constant parts.
double GewekeZ(const std::vector<double>& chain);

}  // namespace summary
