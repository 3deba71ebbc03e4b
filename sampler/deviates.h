#pragma once
// Random deviates of the sampler. Every routine takes its uniform numbers
// from an explicit generator argument, so that one sequence runs through the
// whole chain and the same seed gives the same chain.
//
// A generator is any type with a free function `double NextUniform(G&)`
// returning a number in (0, 1). The classic one is SeedState: the minimal
// standard multiplicative congruential generator of Lewis, Goodman and
// Miller (multiplier 16807, modulus 2^31 - 1), its state held as a double.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "io/user_error.h"
#include "sampler/generators/classic_generator.h"

// The generator state of the run: one double, started at the seed.
using SeedState = ClassicGenerator;

// Abramowitz & Stegun 26.2.23; the coefficients are single-precision
// literals, and the chain depends on exactly these values.
inline constexpr double kC0 = static_cast<double>(2.515517f);
inline constexpr double kC1 = static_cast<double>(0.802853f);
inline constexpr double kC2 = static_cast<double>(0.010328f);
inline constexpr double kD1 = static_cast<double>(1.432788f);
inline constexpr double kD2 = static_cast<double>(0.189269f);
inline constexpr double kD3 = static_cast<double>(0.001308f);
// The Box-Muller angle factor is 6.2832 in single precision, not 2*pi.
inline constexpr double kAngle = static_cast<double>(6.2832f);

// One generator step: s' = a*s - trunc(a*s/m)*m, which is a*s mod m exactly
// for whole states 1 .. m-1 (a*s < 2^53); the deviate is s'/m.
inline double UNIF1(SeedState& seed) { return NextUniform(seed); }

inline void UNIF(SeedState& seed, double& u) { u = NextUniform(seed); }

// N(t)/D(t): the correction in the approximation t - N(t)/D(t) of the
// upper-tail normal quantile, evaluated in exactly this order.
inline double TailQuantileCorrection(double t) {
  const double numerator = (kC2 * t + kC1) * t + kC0;
  const double denominator = ((kD3 * t + kD2) * t + kD1) * t + 1.0;
  return numerator / denominator;
}

// The standard normal deviate that XNOR makes of the uniform u in (0, 1):
// the normal distribution function inverted by the approximation above.
// Below one half z = N(t)/D(t) - t with t from u; above, z = t - N(t)/D(t)
// with t from 1 - u; at one half exactly, 0.
//
// t - N/D is formed as -(N/D - t), the same double since rounding to nearest
// is symmetric, and N/D - t is never zero (it is below -8e-8 for every t here).
//
// It is split in three steps so that a batch of deviates can run the
// arithmetic steps as vector loops (IEEE division, square root, products and
// sums give the same doubles in vector registers) around the scalar log.

// 1 / (v * v) with v = u below one half and v = 1 - u above: the smaller of
// the two (they are equal at one half).
inline double TailArgument(double u) {
  const double v = std::min(u, 1.0 - u);
  return 1.0 / (v * v);
}

// The deviate from u and the logarithm of its tail argument.
inline double NormalFromTail(double u, double logArgument) {
  const double t = std::sqrt(logArgument);
  const double lowerSide = TailQuantileCorrection(t) - t;
  const double z = u < 0.5 ? lowerSide : -lowerSide;
  return u == 0.5 ? 0.0 : z;
}

inline double NormalFromUniform(double u) { return NormalFromTail(u, std::log(TailArgument(u))); }

// One standard normal deviate from one generator step.
template <typename Generator>
double XNOR(Generator& generator) {
  const double u = NextUniform(generator);
  if (!(u > 0.0 && u < 1.0)) InternalError("the random generator produced a uniform deviate outside (0, 1)");
  return NormalFromUniform(u);
}

// The value a standard normal variable exceeds with probability p
// (0 < p <= 0.5); no draw.
double XNORMD(double p);

// One standard normal deviate by the Box-Muller transform, from two steps.
template <typename Generator>
void NORMAL(Generator& generator, double& z) {
  const double u1 = NextUniform(generator);
  const double u2 = NextUniform(generator);
  z = std::sqrt(-(std::log(u1) * 2.0)) * std::cos(u2 * kAngle);
}

// One draw x from the scaled inverse chi-square distribution with scale s2
// and nu degrees of freedom, by rejection sampling from a uniform proposal
// on [max(0, s2 - W), s2 + W], W = 14 s2 / sqrt(nu). REQUIRES: s2 > 0, nu > 0.
template <typename Generator>
void CHIN(const double& s2, const double& nu, Generator& generator, double& x) {
  if (!(s2 > 0.0 && nu > 0.0 && std::isfinite(s2) && std::isfinite(nu))) {
    InternalError("scaled inverse chi-square draw with scale " + std::to_string(s2) + " and " + std::to_string(nu) +
                  " degrees of freedom");
  }
  const double halfWidth = (s2 * 14.0) / std::sqrt(nu);
  const double c = nu + 2.0;
  const double mode = (nu / c) * s2;
  const double h = c * 0.5;
  const double b = (nu * s2) * 0.5;
  const double logMax = (-(b / mode)) + (-(std::log(mode) * h));
  for (;;) {
    double proposal;
    do {
      const double u = NextUniform(generator);
      proposal = (s2 - halfWidth) + u * (halfWidth * 2.0);
    } while (proposal < 0.0);
    const double logDensity = (-(b / proposal)) + (-(std::log(proposal) * h));
    const double ratio = std::exp(logDensity - logMax);
    const double u2 = NextUniform(generator);
    if (u2 < ratio) {
      x = proposal;
      return;
    }
  }
}
