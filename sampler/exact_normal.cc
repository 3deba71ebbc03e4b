/*
 * Inverts the standard normal distribution function with three rational approximations, chosen by
 * how far p lies from one half. The centre works on q = p - 0.5 directly; both tails work on r =
 * sqrt(-log) of the smaller tail probability and restore the sign from q at the end. Polynomial
 * evaluates each numerator and denominator from its table.
 */
#include "sampler/exact_normal.h"

#include <cmath>

namespace {

// Coefficients of PPND16 as published (AS 241), highest degree last.
constexpr double kCentreNumerator[8] = {
    3.3871328727963666080e0,  1.3314166789178437745e+2, 1.9715909503065514427e+3, 1.3731693765509461125e+4,
    4.5921953931549871457e+4, 6.7265770927008700853e+4, 3.3430575583588128105e+4, 2.5090809287301226727e+3};
constexpr double kCentreDenominator[8] = {
    1.0,                      4.2313330701600911252e+1, 6.8718700749205790830e+2, 5.3941960214247511077e+3,
    2.1213794301586595867e+4, 3.9307895800092710610e+4, 2.8729085735721942674e+4, 5.2264952788528545610e+3};
// The tail pair, evaluated at r - 1.6 when |q| > 0.425 and r <= 5.
constexpr double kTailNumerator[8] = {
    1.42343711074968357734e0, 4.63033784615654529590e0, 5.76949722146069140550e0, 3.64784832476320460504e0,
    1.27045825245236838258e0, 2.41780725177450611770e-1, 2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr double kTailDenominator[8] = {
    1.0,                      2.05319162663775882187e0, 1.67638483018380384940e0, 6.89767334985100004550e-1,
    1.48103976427480074590e-1, 1.51986665636164571966e-2, 5.47593808499534494600e-4, 1.05075007164441684324e-9};
// The far-tail pair, evaluated at r - 5 when r > 5.
constexpr double kFarNumerator[8] = {
    6.65790464350110377720e0, 5.46378491116411436990e0, 1.78482653991729133580e0, 2.96560571828504891230e-1,
    2.65321895265761230930e-2, 1.24266094738807843860e-3, 2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr double kFarDenominator[8] = {
    1.0,                      5.99832206555887937690e-1, 1.36929880922735805310e-1, 1.48753612908506148525e-2,
    7.86869131145613259100e-4, 1.84631831751005468180e-5, 1.42151175831644588870e-7, 2.04426310338993978564e-15};

// Horner's rule from the highest coefficient down.
double Polynomial(const double (&c)[8], double x) {
  double v = c[7];
  for (int k = 6; k >= 0; --k) v = v * x + c[k];
  return v;
}

}  // namespace

double ExactInverseNormal(double p) {
  const double q = p - 0.5;
  if (std::fabs(q) <= 0.425) {
    // 0.180625 is 0.425 squared, so r lies in 0 .. 0.180625; for p = 0.25, q = -0.25 and r =
    // 0.118125.
    const double r = 0.180625 - q * q;
    return q * Polynomial(kCentreNumerator, r) / Polynomial(kCentreDenominator, r);
  }
  // 1 - p is exact for p >= 0.5, so the upper tail loses nothing.
  double r = std::sqrt(-std::log(q < 0.0 ? p : 1.0 - p));
  double z;
  if (r <= 5.0) {
    r = r - 1.6;
    z = Polynomial(kTailNumerator, r) / Polynomial(kTailDenominator, r);
  } else {
    r = r - 5.0;
    z = Polynomial(kFarNumerator, r) / Polynomial(kFarDenominator, r);
  }
  // The tails yield a positive z for the smaller side; for p = 0.001, r = sqrt(6.9078) = 2.628,
  // shifted to 1.028, and the negation gives about -3.09.
  return q < 0.0 ? -z : z;
}
