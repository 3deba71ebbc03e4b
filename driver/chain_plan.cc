/*
 * Plans each chain of a run: its starting variances (with several traits also diagonal R0, G0 and
 * P0), its generator, seed, stream and draw limit. Before any plan is made, the number of random
 * numbers the run may draw is checked. A single classic-generator chain only gets PeriodWarning's
 * text written to err. Several classic chains must fit disjoint blocks, or the run is refused with
 * a UserError. Each classic chain then starts its seed jumped ahead by its block; other generators
 * give each chain its own stream.
 */
#include "driver/chain_plan.h"

#include <algorithm>
#include <climits>

#include "io/user_error.h"
#include "sampler/chain_starts.h"
#include "sampler/generators/draw_budget.h"
#include "sampler/variance_draws.h"

std::string PeriodWarning(std::int64_t sweeps, std::int32_t neq) {
  // Empty within the period, so the caller can write the result unconditionally.
  if (!ExceedsClassicPeriod(sweeps, neq)) return "";
  return "warning: this run draws about " + std::to_string(EstimatedDraws(sweeps, neq)) + " random numbers (" +
         std::to_string(sweeps) + " sweeps of " + std::to_string(neq) + " equations), more than the " +
         std::to_string(kClassicPeriod) +
         " the default generator gives before it repeats itself, so its later sweeps would reuse earlier numbers; "
         "run with --generator xoshiro256 for a generator whose period no run can reach\n";
}

namespace {

// A bound on the numbers a chain with several traits draws: per sweep one
// per effect of every trait and at most one per observation (the missing
// ones), and per matrix T chi-square draws (the smallest of their degrees of
// freedom taken for all) and T (T - 1) / 2 normal deviates, and under the
// half-t prior T (nu + T) normal deviates more. `priors`: resolved
// (ResolveCovariancePriors).
std::uint64_t TraitDrawBound(std::int64_t sweeps, const RunSettings& settings, const DerivedCounts& counts,
                             const CovariancePriors& priors) {
  const std::int64_t t = settings.traits;
  const TraitMatrix unit = DiagonalTraitMatrix(int(t), 1.0);
  // Chi-square degrees of freedom: the full conditional's nu less T - 1, never below 1.
  // prior.value() needs every prior resolved.
  const auto nu = [&](std::int32_t n, const std::optional<CovariancePrior>& prior) {
    return std::max(1.0, CovarianceFullConditional(unit, n, prior.value()).nu - double(t - 1));
  };
  // With 0 equations, chiSquares carries only the three degrees of freedom, so DrawBound on it
  // counts one round of chi-square draws.
  const SweepDraws chiSquares{0, nu(settings.ndata, priors.residual), nu(settings.nped, priors.additive),
                              nu(settings.nanimdata, priors.permanent), false, {}};
  SweepDraws sweep = chiSquares;
  // Example: T = 2, neq = 1000, ndata = 500 gives (1000 + 500) * 2 + 3 * 2 * 1 / 2 = 3003 numbers
  // per sweep.
  sweep.equations = (std::int64_t(counts.neq) + settings.ndata) * t + 3 * t * (t - 1) / 2;
  for (const std::optional<CovariancePrior>* prior : {&priors.residual, &priors.additive, &priors.permanent}) {
    // Under a half-t prior, T = 2 and nu = 4 add 2 * (4 + 2) = 12 numbers per matrix.
    if ((*prior)->kind == CovariancePriorKind::kHalfT) sweep.equations += t * (std::int64_t((*prior)->nu) + t);
  }
  std::uint64_t bound = DrawBound(sweeps, sweep);
  // Adds the chi-square rounds of traits 2 .. T. The std::max keeps bound from falling if the
  // unsigned sum wraps.
  for (std::int64_t k = 1; k < t; ++k) bound = std::max(bound, bound + DrawBound(sweeps, chiSquares));
  return bound;
}

}  // namespace

std::vector<ChainPlan> PlanChains(const RunOptions& options, const RunSettings& settings, const DerivedCounts& counts,
                                  const std::vector<double>& observationVariances, std::ostream& err) {
  const std::int32_t n = options.chains;
  // Example: lag 10 and 1000 cycles give 10000 sweeps; negative cycle counts give 0.
  const std::int64_t sweeps = std::int64_t(settings.chain.lag) * std::max(counts.ncycles, 0);
  const bool classic = options.generator == GeneratorKind::kClassic;
  const int traits = settings.traits;
  // Equations as the period warning counts them: one number each per sweep.
  const std::int64_t equations = traits > 0 ? (std::int64_t(counts.neq) + settings.ndata) * traits : counts.neq;
  if (classic && n == 1) err << PeriodWarning(sweeps, std::int32_t(std::min<std::int64_t>(equations, INT32_MAX)));
  if (classic && counts.ncycles >= 1) {
    SweepDraws sweep{counts.neq, FullConditional(1.0, settings.ndata, options.priors.ve).nu,
                           FullConditional(1.0, settings.nped, options.priors.va).nu,
                           FullConditional(1.0, settings.nanimdata, options.priors.vpe).nu,
                           ExpandsParameters(options.sampler), {}};
    for (const std::int32_t effect : options.randomEffects) {
      // Effect numbers count from 1, hence effect - 1 into nlev.
      const double levels = double(EffectColumns(EffectKind::kRandom, settings.nlev[std::size_t(effect - 1)]));
      sweep.nuRandom.push_back(FullConditional(1.0, std::int32_t(levels), PriorOfRandomEffect(options.priors, effect)).nu);
    }
    const std::uint64_t bound =
        traits > 0 ? TraitDrawBound(sweeps, settings, counts,
                                    ResolveCovariancePriors(options.covariancePriors, observationVariances))
                   : DrawBound(sweeps, sweep);
    const std::string problem = ClassicBlocksProblem(n, settings.seed, bound);
    if (!problem.empty()) throw UserError(problem);
  }
  std::vector<ChainPlan> plans(static_cast<std::size_t>(n));
  for (std::int32_t k = 1; k <= n; ++k) {
    ChainPlan& plan = plans[std::size_t(k - 1)];
    plan.index = k;
    // The single-trait start uses the first observation variance, so observationVariances must not
    // be empty.
    plan.start = StartingVariances(k, observationVariances[0], options.randomEffects.size());
    if (traits > 0) {
      TraitVector ve{}, va{}, vpe{};
      for (int t = 0; t < traits; ++t) {
        const VarianceComponents v = StartingVariances(k, observationVariances[std::size_t(t)]);
        ve[std::size_t(t)] = v.ve;
        va[std::size_t(t)] = v.va;
        vpe[std::size_t(t)] = v.vpe;
      }
      plan.traitStart = DiagonalCovariances(ve, va, vpe, traits);
    }
    plan.generator = options.generator;
    plan.deviates = options.deviates;
    plan.seed = settings.seed;
    if (classic) {
      if (n > 1) {
        // A single classic chain keeps the run's seed and drawLimit 0 (no limit).
        plan.drawLimit = ClassicBlockLength(n);
        // Chain k starts (k - 1) blocks in: with block length L, chain 3 starts 2L numbers after
        // the run's seed.
        plan.seed = JumpClassic(settings.seed, std::uint64_t(k - 1) * plan.drawLimit);
      }
    } else {
      // Example: stream 5 gives chains 1, 2 and 3 the streams 5, 6 and 7.
      plan.stream = options.stream + std::uint64_t(k - 1);
    }
  }
  return plans;
}
