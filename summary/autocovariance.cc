#include "autocovariance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <numbers>

namespace summary {
namespace {

using Complex = std::complex<double>;

// Factors of stage `len` of a transform of n points: w^(k n/len), k < len/2,
// w = e^(-2 pi i/n), stored stage by stage (from index len/2 on) so that a
// stage reads them in sequence. From cos/sin directly, not by repeated
// multiplication, so rounding does not build up along a stage; cached per
// size because the same few sizes recur for every column.
const std::vector<Complex>& StageTwiddles(std::size_t n) {
  thread_local std::map<std::size_t, std::vector<Complex>> twiddlesBySize;
  std::vector<Complex>& twiddle = twiddlesBySize[n];
  if (twiddle.size() != n) {
    twiddle.resize(n);
    for (std::size_t len = 2; len <= n; len <<= 1) {
      const std::size_t half = len / 2, step = n / len;
      for (std::size_t k = 0; k < half; ++k) {
        const double angle = -2.0 * std::numbers::pi * double(k * step) / double(n);
        twiddle[half + k] = Complex(std::cos(angle), std::sin(angle));
      }
    }
  }
  return twiddle;
}

// Stages of up to kBlock points work within blocks of kBlock points; running
// them block by block keeps the block in the cache instead of passing over
// the whole array once per stage.
constexpr std::size_t kBlock = 4096;

// The power spectrum needs no particular order of the frequencies, so the
// forward transform leaves them in bit-reversed order (decimation in
// frequency) and the inverse takes them so (decimation in time): no
// permutation, whose scattered accesses cost more than the butterflies on
// long chains. Both are in-place radix-2; n must be a power of two. The
// products are written out in real arithmetic: std::complex's operator*
// takes a slow library path for infinities unless -ffast-math is on.
//
// One stage: for each group of `len` points from `from` to `to`, the
// butterfly of point k of its lower half with point k of its upper half
// and the stage's factor k.
template <typename Butterfly>
void RunStage(std::vector<Complex>& a, const std::vector<Complex>& twiddle, std::size_t len, std::size_t from,
              std::size_t to, Butterfly butterfly) {
  const std::size_t half = len / 2;
  const Complex* const table = twiddle.data() + half;
  for (std::size_t i = from; i < to; i += len) {
    Complex* const lo = a.data() + i;
    Complex* const hi = lo + half;
    for (std::size_t k = 0; k < half; ++k) butterfly(lo[k], hi[k], table[k]);
  }
}

void ForwardToBitReversed(std::vector<Complex>& a) {
  const std::size_t n = a.size();
  const std::vector<Complex>& twiddle = StageTwiddles(n);
  const auto butterfly = [](Complex& lo, Complex& hi, const Complex& w) {
    const double ur = lo.real(), ui = lo.imag(), vr = hi.real(), vi = hi.imag();
    const double dr = ur - vr, di = ui - vi;
    lo = Complex(ur + vr, ui + vi);
    hi = Complex(dr * w.real() - di * w.imag(), dr * w.imag() + di * w.real());
  };
  const std::size_t block = std::min(n, kBlock);
  for (std::size_t len = n; len > block; len >>= 1) RunStage(a, twiddle, len, 0, n, butterfly);
  for (std::size_t from = 0; from < n; from += block)
    for (std::size_t len = block; len >= 2; len >>= 1) RunStage(a, twiddle, len, from, from + block, butterfly);
}

// Inverse without the division by n.
void InverseFromBitReversed(std::vector<Complex>& a) {
  const std::size_t n = a.size();
  const std::vector<Complex>& twiddle = StageTwiddles(n);
  const auto butterfly = [](Complex& lo, Complex& hi, const Complex& w) {
    const double wr = w.real(), wi = -w.imag(), br = hi.real(), bi = hi.imag();
    const double vr = br * wr - bi * wi, vi = br * wi + bi * wr;
    const double ur = lo.real(), ui = lo.imag();
    lo = Complex(ur + vr, ui + vi);
    hi = Complex(ur - vr, ui - vi);
  };
  const std::size_t block = std::min(n, kBlock);
  for (std::size_t from = 0; from < n; from += block)
    for (std::size_t len = 2; len <= block; len <<= 1) RunStage(a, twiddle, len, from, from + block, butterfly);
  for (std::size_t len = 2 * block; len <= n; len <<= 1) RunStage(a, twiddle, len, 0, n, butterfly);
}

// Position of the frequency -k in bit-reversed order, k being the frequency
// at position p: 0 and n/2 (positions 0 and 1) are their own; otherwise the
// pairs mirror each other within each octave [2^m, 2^(m+1)) of positions.
std::size_t ConjugatePosition(std::size_t p) {
  if (p < 2) return p;
  return 3 * std::bit_floor(p) - 1 - p;
}

std::size_t PaddedSize(std::size_t n) {
  // Zero padding to at least 2n turns the circular correlation of the FFT
  // into the ordinary (linear) one.
  std::size_t size = 1;
  while (size < 2 * n) size <<= 1;
  return size;
}

}  // namespace

double MeanOf(std::span<const double> x) {
  double mean = 0.0;
  for (double v : x) mean += v;
  return mean / double(x.size());
}

std::vector<double> Autocovariance(std::span<const double> x) {
  const std::size_t n = x.size();
  if (n == 0) return {};
  const double mean = MeanOf(x);
  const std::size_t size = PaddedSize(n);
  std::vector<Complex> a(size, Complex(0.0, 0.0));
  for (std::size_t i = 0; i < n; ++i) a[i] = Complex(x[i] - mean, 0.0);
  ForwardToBitReversed(a);
  for (Complex& v : a) v = Complex(v.real() * v.real() + v.imag() * v.imag(), 0.0);
  InverseFromBitReversed(a);
  std::vector<double> acov(n);
  for (std::size_t k = 0; k < n; ++k) acov[k] = a[k].real() / double(size) / double(n);
  return acov;
}

// With z = x + i y, the transforms of the real x and y are
// X_k = (Z_k + conj Z_{-k}) / 2 and Y_k = (Z_k - conj Z_{-k}) / 2i; the power
// spectra |X_k|^2 and |Y_k|^2 are real and even, so the inverse transform
// of |X_k|^2 + i |Y_k|^2 holds the autocovariances of x in its real part and
// of y in its imaginary part.
std::vector<std::vector<double>> Autocovariances(std::span<const ChainView> chains) {
  std::vector<std::vector<double>> acovs(chains.size());
  std::size_t c = 0;
  for (; c + 1 < chains.size(); c += 2) {
    const ChainView x = chains[c];
    const ChainView y = chains[c + 1];
    const std::size_t n = x.size();
    if (n == 0 || y.size() != n) {
      acovs[c] = Autocovariance(x);
      acovs[c + 1] = Autocovariance(y);
      continue;
    }
    const double meanX = MeanOf(x), meanY = MeanOf(y);
    const std::size_t size = PaddedSize(n);
    std::vector<Complex> z(size, Complex(0.0, 0.0));
    for (std::size_t i = 0; i < n; ++i) z[i] = Complex(x[i] - meanX, y[i] - meanY);
    ForwardToBitReversed(z);
    std::vector<Complex> power(size);
    for (std::size_t k = 0; k < size; ++k) {
      const Complex a = z[k], b = std::conj(z[ConjugatePosition(k)]);
      const double xr = (a.real() + b.real()) / 2.0, xi = (a.imag() + b.imag()) / 2.0;
      const double yr = (a.imag() - b.imag()) / 2.0, yi = -(a.real() - b.real()) / 2.0;
      power[k] = Complex(xr * xr + xi * xi, yr * yr + yi * yi);
    }
    InverseFromBitReversed(power);
    acovs[c].resize(n);
    acovs[c + 1].resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      acovs[c][k] = power[k].real() / double(size) / double(n);
      acovs[c + 1][k] = power[k].imag() / double(size) / double(n);
    }
  }
  if (c < chains.size()) acovs[c] = Autocovariance(chains[c]);
  return acovs;
}

std::vector<std::vector<double>> Autocovariances(const Chains& chains) {
  return Autocovariances(FirstDraws(chains, std::numeric_limits<std::size_t>::max()));
}

double Autocorrelation(const std::vector<double>& acov, std::size_t lag) {
  if (lag >= acov.size() || !(acov[0] > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return acov[lag] / acov[0];
}

double AutocorrelationAt(std::span<const double> x, std::size_t lag) {
  const std::size_t n = x.size();
  if (lag >= n) return std::numeric_limits<double>::quiet_NaN();
  const double mean = MeanOf(x);
  double atZero = 0.0, atLag = 0.0;
  for (std::size_t i = 0; i < n; ++i) atZero += (x[i] - mean) * (x[i] - mean);
  for (std::size_t i = 0; i + lag < n; ++i) atLag += (x[i] - mean) * (x[i + lag] - mean);
  if (!(atZero > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return atLag / atZero;
}

LaggedAutocovariances::LaggedAutocovariances(std::span<const ChainView> chains)
    : chains_(chains.begin(), chains.end()) {
  length_ = chains.empty() ? 0 : chains.front().size();
  for (const ChainView& chain : chains) {
    length_ = std::min(length_, chain.size());
    means_.push_back(chain.empty() ? std::numeric_limits<double>::quiet_NaN() : MeanOf(chain));
  }
  acov_.resize(chains.size());
}

LaggedAutocovariances::LaggedAutocovariances(const Chains& chains)
    : LaggedAutocovariances(FirstDraws(chains, std::numeric_limits<std::size_t>::max())) {}

double LaggedAutocovariances::At(std::size_t chain, std::size_t lag) {
  if (lag >= acov_[chain].size()) ExtendTo(lag);
  return acov_[chain][lag];
}

void LaggedAutocovariances::ExtendTo(std::size_t lag) {
  const std::size_t n = length_;
  if (lag >= kDirectLags) {
    acov_ = Autocovariances(chains_);
    return;
  }
  // Each draw is centred (x - mean) as it is read: the same doubles as a
  // centred copy of the chain would hold, without the copy.
  constexpr std::size_t kBlock = 8;
  for (std::size_t c = 0; c < chains_.size(); ++c) {
    const double* const x = chains_[c].data();
    const double mean = means_[c];
    std::vector<double>& acov = acov_[c];
    while (acov.size() <= lag) {
      // Lags first .. first+count-1, each summed over i in increasing order
      // like the textbook sum; the eight sums run side by side.
      const std::size_t first = acov.size(), count = std::min(kBlock, n - first);
      double sum[kBlock] = {};
      const std::size_t common = n - (first + count - 1);  // i with every lag of the block in range
      if (count == kBlock) {
        for (std::size_t i = 0; i < common; ++i) {
          const double d = x[i] - mean;
          for (std::size_t k = 0; k < kBlock; ++k) sum[k] += d * (x[i + first + k] - mean);
        }
      } else {
        for (std::size_t i = 0; i < common; ++i) {
          const double d = x[i] - mean;
          for (std::size_t k = 0; k < count; ++k) sum[k] += d * (x[i + first + k] - mean);
        }
      }
      for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t i = common; i + first + k < n; ++i) sum[k] += (x[i] - mean) * (x[i + first + k] - mean);
        acov.push_back(sum[k] / double(n));
      }
    }
  }
}

}  // namespace summary
