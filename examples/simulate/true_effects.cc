#include "true_effects.h"

TrueEffects draw_true_effects(const SimulateOptions& options, std::int64_t nanimdata,
                              RandomSource& rng) {
  TrueEffects truth;
  truth.mean = options.mean;

  truth.permanent.resize(nanimdata);
  for (double& pe : truth.permanent) pe = normal_with_variance(rng, 0.0, options.vpe);

  const auto spread = static_cast<std::uint64_t>(options.records.max - options.records.min + 1);
  truth.record_count.resize(nanimdata);
  for (std::int32_t& count : truth.record_count) {
    count = options.records.min + static_cast<std::int32_t>(uniform_index(rng, spread));
    truth.ndata += count;
  }

  for (int levels : options.effect_levels) {
    std::vector<double> effects(levels);
    double sum = 0.0;
    for (double& e : effects) {
      e = standard_normal(rng);
      sum += e;
    }
    const double centre = sum / levels;
    for (double& e : effects) e -= centre;
    truth.level_effects.push_back(std::move(effects));
  }

  truth.slopes.resize(options.covariates);
  for (double& b : truth.slopes) b = 0.1 + 0.4 * uniform01(rng);
  return truth;
}
