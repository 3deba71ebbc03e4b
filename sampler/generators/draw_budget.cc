#include "sampler/generators/draw_budget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// ln(1e18): each of the few tail events below has probability at most
// e^-41 < 1e-17, so all of them together stay below 1e-16.
constexpr double kTail = 41.5;

// Trials that bring `successes` successes of probability at least p, except
// with probability e^-kTail: with a trials, P(fewer than K successes) <=
// exp(-(a p - K)^2 / (2 a p)) (Chernoff's lower tail), which is e^-L when
// a p = K + L + sqrt(L^2 + 2 K L).
double TrialsFor(double successes, double p) {
  return (successes + kTail + std::sqrt(kTail * kTail + 2.0 * successes * kTail)) / p;
}

// The scaled inverse chi-square draw proposes uniformly on [s2 - W, s2 + W],
// W = 14 s2 / sqrt(nu), drawing again below 0, and accepts a proposal x when
// a second uniform lies below f(x) / f(mode). Both rates depend on nu alone
// (x / s2 is free of the scale):
//  - a proposal is at least 0 with probability q = 1/2 + sqrt(nu) / 28
//    while W > s2 (nu < 196), and 1 after;
//  - an attempt is accepted with probability p = (integral of f / f(mode)
//    over the proposal's range) / its length. Integrated numerically, p is
//    0.1147 at nu = 1, rises to 0.19 near nu = 10 and falls to its least
//    beyond nu = 3, 0.12607 at nu = 196 (where the range first reaches 0),
//    then rises to the normal limit sqrt(4 pi) / 28 = 0.1266. Rounded down:
//    0.114 from nu = 1, 0.126 from nu = 3.
double AcceptanceLowerBound(double nu) { return nu >= 3.0 ? 0.126 : 0.114; }
double NonNegativeProposal(double nu) { return std::min(1.0, 0.5 + std::sqrt(nu) / 28.0); }

// Uniforms of `draws` scaled inverse chi-square draws with nu degrees of
// freedom: attempts (one test uniform each), plus the proposals they need.
double VarianceDrawUniforms(double draws, double nu) {
  const double attempts = TrialsFor(draws, AcceptanceLowerBound(nu));
  const double q = NonNegativeProposal(nu);
  return attempts + (q >= 1.0 ? attempts : TrialsFor(attempts, q));
}

// A parameter-expansion draw from |x| N(x; mu, s^2) proposes from the
// mixture weighted by E|X - mu| and |mu| and accepts with probability
// E|X| / (E|X - mu| + |mu|) >= 1/2, since E|X| is at least each of the two;
// an attempt takes at most four uniforms.
double ExpansionDrawUniforms(double draws) { return 4.0 * TrialsFor(draws, 0.5); }

}  // namespace

std::uint64_t EstimatedDraws(std::int64_t sweeps, std::int64_t equations) {
  if (sweeps <= 0) return 0;
  const std::uint64_t per_sweep =
      static_cast<std::uint64_t>(equations > 0 ? equations : 0) + kVarianceComponents * kDrawsPerVarianceComponent;
  const auto n = static_cast<std::uint64_t>(sweeps);
  if (per_sweep > kMax / n) return kMax;
  return n * per_sweep;
}

std::uint64_t DrawBound(std::int64_t sweeps, const SweepDraws& sweep) {
  if (sweeps <= 0) return 0;
  const double s = double(sweeps);
  double total = s * double(sweep.equations > 0 ? sweep.equations : 0);
  for (double nu : {sweep.nuVE, sweep.nuVA, sweep.nuVPe}) total += VarianceDrawUniforms(s, nu);
  for (double nu : sweep.nuRandom) total += VarianceDrawUniforms(s, nu);
  if (sweep.expanded) total += 2.0 * ExpansionDrawUniforms(s);
  const double bound = std::ceil(total);
  return bound >= 18446744073709551615.0 ? kMax : std::uint64_t(bound);
}
