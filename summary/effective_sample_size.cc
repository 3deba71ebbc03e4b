#include "effective_sample_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "autocovariance.h"
#include "not_available.h"

namespace summary {
namespace {

// Every draw of every chain the same value (to the resolution of a double,
// as ArviZ tests it): a quantile indicator that is 1 everywhere, the only
// level of an effect.
bool AllEqual(std::span<const ChainView> chains) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const ChainView& chain : chains)
    for (double v : chain) lo = std::min(lo, v), hi = std::max(hi, v);
  return hi - lo < 1e-15;
}

}  // namespace

// Geyer's initial monotone sequence estimator (Geyer 1992, Statistical
// Science 7(4), 473-483, section 3.3), in the multi-chain form of Vehtari,
// Gelman, Simpson, Carpenter and Buerkner (2021, Bayesian Analysis 16(2),
// 667-718, section 3.2 and appendix A), which is what Stan's ess.hpp and the
// R package posterior compute:
//   W        = mean over chains of the chain variances s_m^2        (eq. 2)
//   var+     = (N-1)/N * W + B/N, B/N = variance of the chain means (eq. 3)
//   rho_t    = 1 - (W - mean_m acov_{m,t}) / var+                   (eq. 10)
//   P_k      = rho_{2k} + rho_{2k+1}, summed while positive (initial positive
//              sequence), then made monotone (initial monotone sequence)
//   tau      = -1 + 2 * sum_{t=0}^{2k'-1} rho_t + rho_{2k'}          (eq. 11 with
//              the last even lag counted once, which lowers the variance
//              for antithetic chains)
//   ESS      = M * N / tau, at most M*N*log10(M*N).
double EffectiveSampleSize(LaggedAutocovariances& acovs) {
  const std::size_t chains = acovs.ChainCount();
  if (chains == 0) return kNaN;
  const std::size_t n = acovs.Length();
  if (n < kMinDrawsPerEstimatorChain) return kNaN;
  const std::vector<double>& chainMeans = acovs.Means();

  const double nd = double(n);
  double meanVar = 0.0;  // W: mean of the unbiased chain variances
  for (std::size_t c = 0; c < chains; ++c) meanVar += acovs.At(c, 0) * nd / (nd - 1.0);
  meanVar /= double(chains);
  double varPlus = meanVar * (nd - 1.0) / nd;
  if (chains > 1) {
    double grand = 0.0;
    for (double m : chainMeans) grand += m;
    grand /= double(chains);
    double between = 0.0;
    for (double m : chainMeans) between += (m - grand) * (m - grand);
    varPlus += between / double(chains - 1);
  }
  if (!(varPlus > 0.0) || !std::isfinite(varPlus)) return kNaN;

  const auto rhoAt = [&](std::size_t lag) {
    double meanAcov = 0.0;
    for (std::size_t c = 0; c < chains; ++c) meanAcov += acovs.At(c, lag);
    meanAcov /= double(chains);
    return 1.0 - (meanVar - meanAcov) / varPlus;
  };

  // Grown as far as the sequence goes (a few dozen lags for a chain that
  // mixes well), not to the chain's length; unset lags are 0.
  std::vector<double> rho(2, 0.0);
  double rhoEven = 1.0;
  double rhoOdd = rhoAt(1);
  rho[0] = rhoEven;
  rho[1] = rhoOdd;
  // Initial positive sequence; the loop stops short of the last lags, whose
  // estimates rest on very few products.
  std::size_t t = 0;
  while (t + 5 < n && rhoEven + rhoOdd > 0.0) {
    t += 2;
    if (rho.size() < t + 2) rho.resize(std::max(t + 2, 2 * rho.size()), 0.0);
    rhoEven = rhoAt(t);
    rhoOdd = rhoAt(t + 1);
    if (rhoEven + rhoOdd >= 0.0) {
      rho[t] = rhoEven;
      rho[t + 1] = rhoOdd;
    }
  }
  const std::size_t maxT = t;
  if (rhoEven > 0.0) rho[maxT] = rhoEven;

  // Initial monotone sequence: no pair sum may exceed the one before it.
  for (t = 2; t + 2 <= maxT; t += 2) {
    if (rho[t] + rho[t + 1] > rho[t - 2] + rho[t - 1]) {
      rho[t] = (rho[t - 2] + rho[t - 1]) / 2.0;
      rho[t + 1] = rho[t];
    }
  }

  double sum = 0.0;
  for (std::size_t k = 0; k < maxT; ++k) sum += rho[k];
  const double total = double(chains) * nd;
  double tau = -1.0 + 2.0 * sum + rho[maxT];
  tau = std::max(tau, 1.0 / std::log10(total));
  return total / tau;
}

double EffectiveSampleSize(std::span<const ChainView> chains) {
  for (const ChainView& chain : chains)
    if (chain.size() != chains.front().size()) return kNaN;
  // Constant draws carry no Monte Carlo error: any number of them gives the
  // exact value, so they are worth as many independent draws as they are
  // (ArviZ and Stan's rule; their autocorrelations are 0/0).
  if (!chains.empty() && chains.front().size() >= kMinDrawsPerEstimatorChain && AllEqual(chains))
    return double(chains.size() * chains.front().size());
  LaggedAutocovariances acovs(chains);
  return EffectiveSampleSize(acovs);
}

double EffectiveSampleSize(const Chains& chains) {
  return EffectiveSampleSize(FirstDraws(chains, std::numeric_limits<std::size_t>::max()));
}

double SpectralDensityAtZero(std::span<const double> chain) {
  if (chain.empty()) return kNaN;
  const ChainViews chains = {chain};
  if (AllEqual(chains)) return 0.0;  // a constant's mean has no variance
  LaggedAutocovariances acovs(chains);
  const double ess = EffectiveSampleSize(acovs);
  return acovs.At(0, 0) * double(chain.size()) / ess;
}

}  // namespace summary
