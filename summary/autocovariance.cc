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

std::size_t padded_size(std::size_t n) {
  // Zero padding to at least 2n turns the circular correlation of the FFT
  // into the ordinary (linear) one.
  std::size_t size = 1;
  while (size < 2 * n) size <<= 1;
  return size;
}

double mean_of(const std::vector<double>& x) {
  double mean = 0.0;
  for (double v : x) mean += v;
  return mean / double(x.size());
}

}  // namespace

std::vector<double> autocovariance(const std::vector<double>& x) {
  const std::size_t n = x.size();
  if (n == 0) return {};
  const double mean = mean_of(x);
  const std::size_t size = padded_size(n);
  std::vector<Complex> a(size, Complex(0.0, 0.0));
  for (std::size_t i = 0; i < n; ++i) a[i] = Complex(x[i] - mean, 0.0);
  fft(a, false);
  for (Complex& v : a) v = Complex(v.real() * v.real() + v.imag() * v.imag(), 0.0);
  fft(a, true);
  std::vector<double> acov(n);
  for (std::size_t k = 0; k < n; ++k) acov[k] = a[k].real() / double(size) / double(n);
  return acov;
}

// With z = x + i y, the transforms of the real x and y are
// X_k = (Z_k + conj Z_{-k}) / 2 and Y_k = (Z_k - conj Z_{-k}) / 2i; the power
// spectra |X_k|^2 and |Y_k|^2 are real and even, so the inverse transform
// of |X_k|^2 + i |Y_k|^2 holds the autocovariances of x in its real part and
// of y in its imaginary part.
std::vector<std::vector<double>> autocovariances(const std::vector<std::vector<double>>& chains) {
  std::vector<std::vector<double>> acovs(chains.size());
  std::size_t c = 0;
  for (; c + 1 < chains.size(); c += 2) {
    const std::vector<double>& x = chains[c];
    const std::vector<double>& y = chains[c + 1];
    const std::size_t n = x.size();
    if (n == 0 || y.size() != n) {
      acovs[c] = autocovariance(x);
      acovs[c + 1] = autocovariance(y);
      continue;
    }
    const double mean_x = mean_of(x), mean_y = mean_of(y);
    const std::size_t size = padded_size(n);
    std::vector<Complex> z(size, Complex(0.0, 0.0));
    for (std::size_t i = 0; i < n; ++i) z[i] = Complex(x[i] - mean_x, y[i] - mean_y);
    fft(z, false);
    std::vector<Complex> power(size);
    for (std::size_t k = 0; k < size; ++k) {
      const Complex a = z[k], b = std::conj(z[k == 0 ? 0 : size - k]);
      const double xr = (a.real() + b.real()) / 2.0, xi = (a.imag() + b.imag()) / 2.0;
      const double yr = (a.imag() - b.imag()) / 2.0, yi = -(a.real() - b.real()) / 2.0;
      power[k] = Complex(xr * xr + xi * xi, yr * yr + yi * yi);
    }
    fft(power, true);
    acovs[c].resize(n);
    acovs[c + 1].resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      acovs[c][k] = power[k].real() / double(size) / double(n);
      acovs[c + 1][k] = power[k].imag() / double(size) / double(n);
    }
  }
  if (c < chains.size()) acovs[c] = autocovariance(chains[c]);
  return acovs;
}

double autocorrelation(const std::vector<double>& acov, std::size_t lag) {
  if (lag >= acov.size() || !(acov[0] > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return acov[lag] / acov[0];
}

}  // namespace repgibbs::summary
