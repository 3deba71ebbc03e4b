/*
 * Draws one trait's true effects from rng in a fixed order: permanent effects, record counts, each
 * effect's levels, then the covariate slopes. Because of that order, the same seed and options
 * give the same values.
 */
#include "true_effects.h"

#include <cmath>

namespace simulate {

TrueEffects DrawTrueEffects(const SimulateOptions& options, std::int64_t nanimdata, RandomSource& rng) {
  TrueEffects truth;
  truth.mean = options.mean;

  truth.permanent.resize(nanimdata);
  for (double& pe : truth.permanent) pe = NormalWithVariance(rng, 0.0, options.vpe);

  // spread is the number of possible counts; for example, records from 1 to 3 give a spread of 3.
  const auto spread = static_cast<std::uint64_t>(options.records.max - options.records.min + 1);
  truth.recordCount.resize(nanimdata);
  for (std::int32_t& count : truth.recordCount) {
    count = options.records.min + static_cast<std::int32_t>(UniformIndex(rng, spread));
    truth.ndata += count;
  }

  for (std::size_t j = 0; j < options.effectLevels.size(); ++j) {
    const int levels = options.effectLevels[j];
    std::vector<double> effects(levels);
    double sum = 0.0;
    for (double& e : effects) {
      e = StandardNormal(rng);
      sum += e;
    }
    // The effect number passed is 1-based. Fixed effects are centred instead: draws 0.5, -0.1, 0.2
    // sum to 0.6, the centre is 0.2, and the results 0.3, -0.3, 0.0 sum to zero.
    if (const auto variance = RandomEffectVariance(options, static_cast<int>(j) + 1)) {
      // The same draws scaled, so that the other effects keep theirs.
      for (double& e : effects) e *= std::sqrt(*variance);
    } else {
      const double centre = sum / levels;
      for (double& e : effects) e -= centre;
    }
    truth.levelEffects.push_back(std::move(effects));
  }

  truth.slopes.resize(options.covariates);
  for (double& b : truth.slopes) b = 0.1 + 0.4 * Uniform01(rng);
  return truth;
}

}  // namespace simulate
