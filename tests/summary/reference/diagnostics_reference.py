#!/usr/bin/env python3
"""Reference values for tests/summary/diagnostics_reference_test.cc.

Written straight from Vehtari, Gelman, Simpson, Carpenter and Buerkner (2021),
"Rank-normalization, folding, and localization: an improved R-hat for
assessing convergence of MCMC", Bayesian Analysis 16(2), 667-718, with the
Python standard library only: autocovariances by the direct O(n^2) sum (the
program uses the FFT), normal quantiles from statistics.NormalDist (Wichura's
AS 241, the program uses Acklam's approximation and a Halley step), ranks by
a plain sort. Run it with `python3 diagnostics_reference.py`; it prints the
figures that the test compares against.
"""
import math
from statistics import NormalDist


def quantile7(values, p):  # R's default, Hyndman and Fan type 7
    x = sorted(values)
    h = (len(x) - 1) * p
    lo = math.floor(h)
    if lo + 1 >= len(x):
        return x[-1]
    return x[lo] + (h - lo) * (x[lo + 1] - x[lo])


def split(chains):
    n = min(len(c) for c in chains)
    half = n // 2
    out = []
    for c in chains:
        out.append(c[:half])
        out.append(c[n - half:n])
    return out


def ranks_average(values):
    order = sorted(range(len(values)), key=lambda i: values[i])
    r = [0.0] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            r[order[k]] = (i + j) / 2 + 1
        i = j + 1
    return r


def z_scale(chains):  # eq. 14: Phi^-1((r - 3/8) / (S + 1/4))
    flat = [v for c in chains for v in c]
    r = ranks_average(flat)
    s = len(flat)
    z = [NormalDist().inv_cdf((ri - 0.375) / (s + 0.25)) for ri in r]
    out, k = [], 0
    for c in chains:
        out.append(z[k:k + len(c)])
        k += len(c)
    return out


def fold(chains):
    med = quantile7([v for c in chains for v in c], 0.5)
    return [[abs(v - med) for v in c] for c in chains]


def indicator(chains, p):
    q = quantile7([v for c in chains for v in c], p)
    return [[1.0 if v <= q else 0.0 for v in c] for c in chains]


def basic_rhat(chains):  # eqs. 1-4
    m, n = len(chains), len(chains[0])
    means = [sum(c) / n for c in chains]
    variances = [sum((v - mu) ** 2 for v in c) / (n - 1) for c, mu in zip(chains, means)]
    w = sum(variances) / m
    grand = sum(means) / m
    b = n / (m - 1) * sum((mu - grand) ** 2 for mu in means)
    return math.sqrt(((n - 1) / n * w + b / n) / w)


def acov(c):  # biased autocovariance, divisor n
    n = len(c)
    mu = sum(c) / n
    d = [v - mu for v in c]
    return [sum(d[i] * d[i + k] for i in range(n - k)) / n for k in range(n)]


def ess(chains):  # eqs. 2, 3, 10, 11 with Geyer's initial monotone sequence
    m, n = len(chains), len(chains[0])
    # Constant draws (a quantile indicator that is 1 everywhere, a fixed
    # parameter) carry no Monte Carlo error: their ESS is the number of
    # draws, as ArviZ's _ess returns it (max - min below the resolution).
    flat = [v for c in chains for v in c]
    if max(flat) - min(flat) < 1e-15:
        return float(m * n)
    acovs = [acov(c) for c in chains]
    means = [sum(c) / n for c in chains]
    w = sum(a[0] * n / (n - 1) for a in acovs) / m
    var_plus = w * (n - 1) / n
    if m > 1:
        grand = sum(means) / m
        var_plus += sum((mu - grand) ** 2 for mu in means) / (m - 1)
    rho = lambda t: 1 - (w - sum(a[t] for a in acovs) / m) / var_plus
    r = [0.0] * n
    r[0], r[1] = 1.0, rho(1)
    even, odd, t = 1.0, r[1], 0
    while t < n - 5 and even + odd > 0:
        t += 2
        even, odd = rho(t), rho(t + 1)
        if even + odd >= 0:
            r[t], r[t + 1] = even, odd
    max_t = t
    if even > 0:
        r[max_t] = even
    t = 0
    while t <= max_t - 4:
        t += 2
        if r[t] + r[t + 1] > r[t - 2] + r[t - 1]:
            r[t] = r[t + 1] = (r[t - 2] + r[t - 1]) / 2
    tau = -1 + 2 * sum(r[:max_t]) + r[max_t]
    total = m * n
    tau = max(tau, 1 / math.log10(total))
    return total / tau


def hpd(values, mass):  # shortest window of floor(mass n) + 1 sorted draws
    x = sorted(values)
    k = math.floor(mass * len(x))
    widths = [x[i + k] - x[i] for i in range(len(x) - k)]
    i = widths.index(min(widths))
    return x[i], x[i + k]


def rhat_or_nan(chains):  # 0/0 for constant draws: NA, as ArviZ gives it
    try:
        return basic_rhat(chains)
    except ZeroDivisionError:
        return float("nan")


def report(name, chains):
    pooled = [v for c in chains for v in c]
    # Chains of unequal length: the chain statistics, the MCSE's SD
    # included, use the first n draws of each, n the shortest (ArviZ and
    # posterior take a chains x draws array, so its draws are these).
    n = min(len(c) for c in chains)
    equal = [c[:n] for c in chains]
    flat = [v for c in equal for v in c]
    mean = sum(flat) / len(flat)
    sd = math.sqrt(sum((v - mean) ** 2 for v in flat) / (len(flat) - 1))
    e_mean = ess(split(equal))
    print(name)
    print("  ess_bulk  %.17g" % ess(z_scale(split(equal))))
    print("  ess_tail  %.17g" % min(ess(split(indicator(equal, 0.05))), ess(split(indicator(equal, 0.95)))))
    print("  ess_mean  %.17g" % e_mean)
    print("  mcse_mean %.17g" % (sd / math.sqrt(e_mean)))
    print("  rhat_bulk %.17g" % rhat_or_nan(z_scale(split(equal))))
    print("  rhat_fold %.17g" % rhat_or_nan(z_scale(split(fold(equal)))))
    print("  hpd95     %r %r" % hpd(pooled, 0.95))


# Two chains of 13 draws (odd: the middle draw is left out of the split).
TWO_CHAINS = [
    [1.12, 0.98, 1.35, 1.41, 1.20, 0.87, 0.93, 1.50, 1.62, 1.33, 1.05, 0.99, 1.18],
    [1.40, 1.55, 1.47, 1.30, 1.71, 1.66, 1.25, 1.38, 1.59, 1.44, 1.52, 1.36, 1.29],
]
# Three chains of 12 draws with ties (values of 4 decimals repeat).
THREE_CHAINS = [
    [0.5, 0.7, 0.7, 0.2, 0.9, 1.4, 0.3, 0.8, 0.7, 0.6, 0.1, 0.5],
    [0.4, 0.6, 0.9, 1.1, 0.7, 0.5, 0.3, 0.9, 1.2, 0.8, 0.6, 0.7],
    [2.3, 0.2, 0.5, 0.6, 0.4, 0.9, 0.7, 0.3, 0.5, 0.8, 0.6, 0.4],
]

# Two chains of 10 around the same centre, one five times as wide: only the
# folded R-hat sees it.
SPREAD_CHAINS = [
    [0.9, 1.1, 1.0, 0.95, 1.05, 0.92, 1.08, 1.02, 0.98, 1.0],
    [0.2, 1.8, 0.5, 1.5, 0.1, 1.9, 0.7, 1.3, 0.4, 1.6],
]

# A variance near zero printed with four decimals: more than 5 % of the
# draws are the largest value, so the 95 % quantile is the maximum and its
# indicator is 1 in every draw.
CAPPED_CHAINS = [
    [0.0003, 0.0001, 0.0004, 0.0004, 0.0002, 0.0004, 0.0000, 0.0003, 0.0001, 0.0004, 0.0002, 0.0003],
    [0.0002, 0.0004, 0.0003, 0.0000, 0.0001, 0.0002, 0.0004, 0.0003, 0.0001, 0.0002, 0.0003, 0.0001],
]
# The only level of an effect: the same value in every draw.
CONSTANT_CHAINS = [[1.5] * 10, [1.5] * 10]
# A chain of 24 and one of 16: the chain statistics use 16 of each, and
# the last 8 draws of the first, far off, leave them unchanged.
UNEQUAL_CHAINS = [
    [1.12, 1.18, 1.05, 1.31, 1.28, 1.16, 1.41, 1.37, 1.25, 1.52, 1.33, 1.21, 1.47, 1.39, 1.26, 1.30,
     2.40, 2.60, 2.20, 2.50, 2.45, 2.35, 2.55, 2.30],
    [1.40, 1.26, 1.43, 1.51, 1.38, 1.29, 1.62, 1.50, 1.35, 1.71, 1.44, 1.32, 1.57, 1.48, 1.36, 1.53],
]


def tail_ess_of_gaussian_ar1(draws, rho, p):
    """ESS of the p-quantile indicator of a stationary Gaussian AR(1) chain.

    corr(I(x_t <= q), I(x_{t+k} <= q)) = (Phi2(q, q; rho^k) - p^2) / (p (1 - p)),
    and by Plackett's identity Phi2(q, q; r) - p^2 is the integral over s
    from 0 to r of exp(-q^2 / (1 + s)) / (2 pi sqrt(1 - s^2)) (Simpson's rule).
    """
    q = NormalDist().inv_cdf(p)

    def excess(r):
        steps = 2000
        f = lambda s: math.exp(-q * q / (1 + s)) / (2 * math.pi * math.sqrt(1 - s * s))
        h = r / steps
        total = f(0) + f(r) + sum((4 if i % 2 else 2) * f(i * h) for i in range(1, steps))
        return total * h / 3

    tau, k = 1.0, 1
    while rho ** k > 1e-12:
        tau += 2 * excess(rho ** k) / (p * (1 - p))
        k += 1
    return draws / tau


if __name__ == "__main__":
    report("TWO_CHAINS", TWO_CHAINS)
    report("THREE_CHAINS", THREE_CHAINS)
    report("SPREAD_CHAINS", SPREAD_CHAINS)
    report("CAPPED_CHAINS", CAPPED_CHAINS)
    report("CONSTANT_CHAINS", CONSTANT_CHAINS)
    report("UNEQUAL_CHAINS", UNEQUAL_CHAINS)
    print("hpd95 of 1..39 and 1000:", hpd(list(range(1, 40)) + [1000], 0.95))
    for rho in (0.5, 0.9):
        print("4 x 10000 AR(1) draws, rho %.1f: ESS of the mean %.6g, tail ESS %.6g" % (
            rho, 40000 * (1 - rho) / (1 + rho), tail_ess_of_gaussian_ar1(40000, rho, 0.05)))
