#include "autocovariance.h"

#include <cmath>
#include <complex>
#include <limits>
#include <map>
#include <numbers>

namespace repgibbs::summary {
namespace {

using Complex = std::complex<double>;

// In-place iterative radix-2 transform; size must be a power of two.
void fft(std::vector<Complex>& a, bool inverse) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Twiddle factors from cos/sin directly, not by repeated multiplication,
  // so rounding does not build up along a stage; cached per size because
  // the same few sizes recur for every column.
  thread_local std::map<std::size_t, std::vector<Complex>> twiddles_by_size;
  std::vector<Complex>& twiddle = twiddles_by_size[n];
  if (twiddle.size() != n / 2) {
    twiddle.resize(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
      const double angle = -2.0 * std::numbers::pi * double(k) / double(n);
      twiddle[k] = Complex(std::cos(angle), std::sin(angle));
    }
  }
  const Complex* const table = twiddle.data();
  const double sign = inverse ? -1.0 : 1.0;
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::size_t half = len / 2, step = n / len;
    for (std::size_t i = 0; i < n; i += len) {
      Complex* const lo = a.data() + i;
      Complex* const hi = lo + half;
      for (std::size_t k = 0; k < half; ++k) {
        // Written out in real arithmetic: std::complex's operator* takes a
        // slow library path for infinities unless -ffast-math is on.
        const double wr = table[k * step].real(), wi = sign * table[k * step].imag();
        const double br = hi[k].real(), bi = hi[k].imag();
        const double vr = br * wr - bi * wi, vi = br * wi + bi * wr;
        const double ur = lo[k].real(), ui = lo[k].imag();
        lo[k] = Complex(ur + vr, ui + vi);
        hi[k] = Complex(ur - vr, ui - vi);
      }
    }
  }
}

}  // namespace

std::vector<double> autocovariance(const std::vector<double>& x) {
  const std::size_t n = x.size();
  if (n == 0) return {};
  double mean = 0.0;
  for (double v : x) mean += v;
  mean /= double(n);
  // Zero padding to at least 2n turns the circular correlation of the FFT
  // into the ordinary (linear) one.
  std::size_t size = 1;
  while (size < 2 * n) size <<= 1;
  std::vector<Complex> a(size, Complex(0.0, 0.0));
  for (std::size_t i = 0; i < n; ++i) a[i] = Complex(x[i] - mean, 0.0);
  fft(a, false);
  for (Complex& v : a) v = Complex(v.real() * v.real() + v.imag() * v.imag(), 0.0);
  fft(a, true);
  std::vector<double> acov(n);
  for (std::size_t k = 0; k < n; ++k) acov[k] = a[k].real() / double(size) / double(n);
  return acov;
}

double autocorrelation(const std::vector<double>& acov, std::size_t lag) {
  if (lag >= acov.size() || !(acov[0] > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return acov[lag] / acov[0];
}

}  // namespace repgibbs::summary
