#!/usr/bin/env python3
"""Reference values of the inverse standard normal distribution function for
tests/exact_normal_test.cc, to 25 significant digits.

Each p is taken exactly as the double it is written as; z solves
Phi(z) = p (or Phi(-z) = 1 - p above one half) by mpmath's root finder at
50 decimal digits. Run: python3 tests/tools/inverse_normal_reference.py
(needs python3-mpmath)."""
import mpmath as mp

mp.mp.dps = 50
PS = ["0.5", "0.25", "0.001", "1e-20", "0.075", "0.4", "0.425", "0.42500000000000004", "0.0749", "0.0751",
      "0.975", "0.9", "0.999", "0.6", "1e-10", "1.3887943864964021e-11", "1e-100", "1e-300",
      "4.656612875245797e-10", "0.99999999953433871"]


def reference(p):
    p = mp.mpf(float(p))
    if p == mp.mpf(0.5):
        return mp.mpf(0)
    guess = mp.sqrt(2) * mp.erfinv(2 * p - 1) if 1e-15 < p < 1 - 1e-15 else -mp.sqrt(-2 * mp.log(min(p, 1 - p)))
    # Solved on the log scale: far in the tails Phi itself is below any
    # absolute tolerance of the root finder.
    if p < 0.5:
        return mp.findroot(lambda x: mp.log(mp.ncdf(x)) - mp.log(p), guess if guess < 0 else -guess)
    return mp.findroot(lambda x: mp.log(mp.ncdf(-x)) - mp.log(1 - p), abs(guess))


for p in PS:
    print("      {%s, %s}," % (p, mp.nstr(reference(p), 25, strip_zeros=False)))
