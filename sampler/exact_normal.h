#pragma once
// The exact inverse of the standard normal distribution function in double
// precision: Wichura, M. J. (1988). Algorithm AS 241: The percentage points
// of the normal distribution. Applied Statistics 37(3), 477-484, routine
// PPND16 (relative accuracy about 1e-16). Three rational functions of
// degree 7: the centre |p - 0.5| <= 0.425, the tails with
// r = sqrt(-log(min(p, 1 - p))) <= 5, and the far tails beyond.
//
// The paper's test values: PPND16(0.25) = -0.6744897501960817,
// PPND16(0.001) = -3.090232306167814, PPND16(1e-20) = -9.262340089798408.
//
// The sampler's default deviate (Abramowitz & Stegun 26.2.23 in single
// precision, sampler/deviates.h) errs by up to 4.5e-4; this one is opt-in
// (--deviates exact) so that default chains keep their values.

// The z with Phi(z) = p, for 0 < p < 1.
double ExactInverseNormal(double p);
