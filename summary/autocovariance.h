#pragma once
// Autocovariances of one chain, computed through the fast Fourier transform
// so that long, slowly mixing chains cost O(n log n) instead of O(n^2).
#include <span>
#include <vector>

#include "split_chains.h"

namespace summary {

// The mean of the draws, summed in order.
double MeanOf(std::span<const double> x);

// acov[k] = (1/n) * sum_{i=0}^{n-1-k} (x_i - mean)(x_{i+k} - mean), k = 0..n-1:
// the biased estimator (divisor n, not n-k), as used by R's acf() and by
// Stan; it keeps the sequence positive semi-definite.
std::vector<double> Autocovariance(std::span<const double> x);

// The same for several chains. Two chains of one length share one complex
// transform (one as the real, the other as the imaginary part), which
// halves the work of the effective sample sizes.
std::vector<std::vector<double>> Autocovariances(std::span<const ChainView> chains);
std::vector<std::vector<double>> Autocovariances(const Chains& chains);

// Autocorrelation at `lag` from autocovariances; NaN when acov[0] is zero
// (constant chain) or the lag is out of range.
double Autocorrelation(const std::vector<double>& acov, std::size_t lag);

// The same from the draws, by direct sums over the chain (divisor n).
double AutocorrelationAt(std::span<const double> chain, std::size_t lag);

// The autocovariances of chains of one length, computed as far as they are
// asked for: the effective sample size of a chain that mixes well needs
// only its first few dozen lags, which direct sums (eight lags at a time)
// give much faster than a transform of the whole chain. From kDirectLags
// on, every lag comes from the transform at once.
class LaggedAutocovariances {
 public:
  static constexpr std::size_t kDirectLags = 256;
  // The chains must outlive this object; their draws are read in place.
  explicit LaggedAutocovariances(std::span<const ChainView> chains);
  explicit LaggedAutocovariances(const Chains& chains);
  std::size_t ChainCount() const { return chains_.size(); }
  std::size_t Length() const { return length_; }
  const std::vector<double>& Means() const { return means_; }
  // acov_lag of chain c (divisor n, as Autocovariance()); lag < Length().
  double At(std::size_t chain, std::size_t lag);

 private:
  void ExtendTo(std::size_t lag);
  ChainViews chains_;
  std::size_t length_ = 0;
  std::vector<double> means_;
  std::vector<std::vector<double>> acov_;  // lags known so far
};

}  // namespace summary
