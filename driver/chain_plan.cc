#include "driver/chain_plan.h"

#include <algorithm>

#include "io/user_error.h"
#include "sampler/chain_starts.h"
#include "sampler/generators/draw_budget.h"
#include "sampler/variance_draws.h"

std::string PeriodWarning(std::int64_t sweeps, std::int32_t neq) {
  if (!ExceedsClassicPeriod(sweeps, neq)) return "";
  return "warning: this run draws about " + std::to_string(EstimatedDraws(sweeps, neq)) + " random numbers (" +
         std::to_string(sweeps) + " sweeps of " + std::to_string(neq) + " equations), more than the " +
         std::to_string(kClassicPeriod) +
         " the default generator gives before it repeats itself, so its later sweeps would reuse earlier numbers; "
         "run with --generator xoshiro256 for a generator whose period no run can reach\n";
}

std::vector<ChainPlan> PlanChains(const RunOptions& options, const RunSettings& settings, const DerivedCounts& counts,
                                  double observationVariance, std::ostream& err) {
  const std::int32_t n = options.chains;
  const std::int64_t sweeps = std::int64_t(settings.chain.lag) * std::max(counts.ncycles, 0);
  const bool classic = options.generator == GeneratorKind::kClassic;
  if (classic && n == 1) err << PeriodWarning(sweeps, counts.neq);
  if (classic && counts.ncycles >= 1) {
    const SweepDraws sweep{counts.neq, FullConditional(1.0, settings.ndata, options.priors.ve).nu,
                           FullConditional(1.0, settings.nped, options.priors.va).nu,
                           FullConditional(1.0, settings.nanimdata, options.priors.vpe).nu,
                           ExpandsParameters(options.sampler)};
    const std::string problem = ClassicBlocksProblem(n, settings.seed, DrawBound(sweeps, sweep));
    if (!problem.empty()) throw UserError(problem);
  }
  std::vector<ChainPlan> plans(static_cast<std::size_t>(n));
  for (std::int32_t k = 1; k <= n; ++k) {
    ChainPlan& plan = plans[std::size_t(k - 1)];
    plan.index = k;
    plan.start = StartingVariances(k, observationVariance);
    plan.generator = options.generator;
    plan.deviates = options.deviates;
    plan.seed = settings.seed;
    if (classic) {
      if (n > 1) {
        plan.drawLimit = ClassicBlockLength(n);
        plan.seed = JumpClassic(settings.seed, std::uint64_t(k - 1) * plan.drawLimit);
      }
    } else {
      plan.stream = options.stream + std::uint64_t(k - 1);
    }
  }
  return plans;
}
