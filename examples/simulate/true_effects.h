#pragma once
// True values of everything besides the breeding values: fixed effects,
// covariate slopes, permanent environmental effects and how many records
// each animal has.
#include <cstdint>
#include <vector>

#include "random_source.h"
#include "simulate_options.h"

namespace simulate {

struct TrueEffects {
  double mean = 0.0;
  // levelEffects[j][k]: effect of level k+1 of effect j+1. Each fixed
  // effect's levels sum to zero, matching a model whose last level is minus
  // the sum of the others; a random effect's are drawn from N(0, V).
  std::vector<std::vector<double>> levelEffects;
  std::vector<double> slopes;  // per covariate
  // Indexed by program number - 1 (animals with records only).
  std::vector<double> permanent;
  std::vector<std::int32_t> recordCount;
  std::int64_t ndata = 0;
};

// Level effects ~ N(0, 1) then centred (N(0, V) for a random effect); slopes uniform on [0.1, 0.5).
TrueEffects DrawTrueEffects(const SimulateOptions& options, std::int64_t nanimdata, RandomSource& rng);

}  // namespace simulate
