/*
 * Chooses each chain's starting variances, scaled by the sample variance of the observations, and
 * checks whether several chains can split the classic generator's period into disjoint blocks.
 */
#include "sampler/chain_starts.h"

#include <cmath>

#include "sampler/generators/classic_generator.h"

namespace {

struct Pattern {
  bool ve, va, vpe;  // high or low
};

// Indexed by chain - 2, so chain 2 takes the first pattern and chain 10 repeats chain 2's after
// all 8.
constexpr Pattern kPatterns[] = {
    {true, false, false}, {false, true, true},  {false, true, false}, {true, false, true},
    {false, false, true}, {true, true, false},  {true, true, true},   {false, false, false},
};

}  // namespace

VarianceComponents StartingVariances(std::int32_t chain, double s2, std::size_t randomEffects) {
  VarianceComponents start;
  start.vef.assign(randomEffects, 1.0);
  // Chain 1 keeps VarianceComponents' default variances, with each random effect at 1.
  if (chain <= 1) return start;
  const Pattern p = kPatterns[std::size_t(chain - 2) % std::size(kPatterns)];
  // With s2 = 4, high is 8 and low is 0.2.
  const double high = 2.0 * s2;
  const double low = s2 / 20.0;
  start.ve = p.ve ? high : low;
  start.va = p.va ? high : low;
  start.vpe = p.vpe ? high : low;
  // Random effects follow VPe's high or low choice.
  start.vef.assign(randomEffects, p.vpe ? high : low);
  return start;
}

double ObservationVariance(std::span<const double> y, std::int32_t n) {
  // Fewer than two observations have no sample variance.
  if (n < 2) return 1.0;
  double sum = 0.0;
  for (std::int32_t k = 1; k <= n; ++k) sum += y[std::size_t(k)];
  const double mean = sum / n;
  double squares = 0.0;
  for (std::int32_t k = 1; k <= n; ++k) squares += (y[std::size_t(k)] - mean) * (y[std::size_t(k)] - mean);
  const double variance = squares / (n - 1);
  // A NaN, infinite or zero variance falls back to 1.
  return std::isfinite(variance) && variance > 0.0 ? variance : 1.0;
}

std::uint64_t ClassicBlockLength(std::int32_t chains) {
  // Integer division drops the remainder of the period; 3 chains each get floor(period / 3).
  return chains <= 1 ? kClassicPeriod : kClassicPeriod / std::uint64_t(chains);
}

std::string ClassicBlocksProblem(std::int32_t chains, double seed, std::uint64_t perChain) {
  if (chains <= 1) return "";
  // Jump-ahead starts from the seed as a generator state, so it must be a valid whole-number
  // state.
  if (!IsValidClassicState(seed)) {
    return "several chains of the classic generator start from jumps of a whole-number seed (1 to 2147483646); "
           "give such a seed or run with --generator xoshiro256";
  }
  const std::uint64_t block = ClassicBlockLength(chains);
  // A bound equal to the block still fits.
  if (perChain <= block) return "";
  return std::to_string(chains) + " chains of the classic generator have " + std::to_string(block) +
         " random numbers each before one would reach another's, and a chain of this run may draw up to " +
         std::to_string(perChain) +
         "; run with --generator xoshiro256 (its streams are 2^128 numbers apart), fewer chains or a shorter chain";
}
