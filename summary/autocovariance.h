#pragma once
// Autocovariances of one chain, computed through the fast Fourier transform
// so that long, slowly mixing chains cost O(n log n) instead of O(n^2).
#include <vector>

namespace repgibbs::summary {

// acov[k] = (1/n) * sum_{i=0}^{n-1-k} (x_i - mean)(x_{i+k} - mean), k = 0..n-1:
// the biased estimator (divisor n, not n-k), as used by R's acf() and by
// Stan; it keeps the sequence positive semi-definite.
std::vector<double> autocovariance(const std::vector<double>& x);

// The same for several chains. Two chains of one length share one complex
// transform (one as the real, the other as the imaginary part), which
// halves the work of the effective sample sizes.
std::vector<std::vector<double>> autocovariances(const std::vector<std::vector<double>>& chains);

// Autocorrelation at `lag` from autocovariances; NaN when acov[0] is zero
// (constant chain) or the lag is out of range.
double autocorrelation(const std::vector<double>& acov, std::size_t lag);

// The same from the draws, by direct sums over the chain (divisor n).
double autocorrelation_at(const std::vector<double>& chain, std::size_t lag);

}  // namespace repgibbs::summary
