#include "data_writer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr double kCovariateMean = 30.0;
constexpr double kCovariateVariance = 25.0;
constexpr int kDecimals = 4;

// Record positions (in file order) that must carry a given level, sorted by
// position: one randomly chosen distinct record per level.
std::vector<std::pair<std::int64_t, std::int32_t>> place_every_level(
    int levels, std::int64_t ndata, RandomSource& rng) {
  // Partial Fisher-Yates over 0..ndata-1 with only the touched slots stored.
  std::unordered_map<std::int64_t, std::int64_t> swapped;
  auto slot = [&](std::int64_t i) {
    auto it = swapped.find(i);
    return it == swapped.end() ? i : it->second;
  };
  std::vector<std::pair<std::int64_t, std::int32_t>> placed(levels);
  for (int k = 0; k < levels; ++k) {
    const std::int64_t j = k + static_cast<std::int64_t>(uniform_index(rng, ndata - k));
    const std::int64_t chosen = slot(j);
    swapped[j] = slot(k);
    placed[k] = {chosen, k + 1};
  }
  std::sort(placed.begin(), placed.end());
  return placed;
}

}  // namespace

void write_data_file(PendingFile& file, const SimulateOptions& options,
                     const SimulatedPedigree& pedigree, const TrueEffects& truth,
                     RandomSource& rng) {
  const std::size_t nfix = options.effect_levels.size();
  const std::size_t ncov = truth.slopes.size();

  std::vector<std::vector<std::pair<std::int64_t, std::int32_t>>> placed(nfix);
  std::vector<std::size_t> next_placed(nfix, 0);
  for (std::size_t j = 0; j < nfix; ++j)
    placed[j] = place_every_level(options.effect_levels[j], truth.ndata, rng);

  std::vector<double> cov_min(ncov, std::numeric_limits<double>::infinity());
  std::vector<double> cov_max(ncov, -std::numeric_limits<double>::infinity());

  auto pattern = [&](std::size_t j) {
    return j < options.effect_patterns.size() ? options.effect_patterns[j] : LevelPattern::uniform;
  };
  std::vector<std::int64_t> start(nfix, 0);
  std::int64_t record = 0;
  for (std::int64_t number = 1; number <= pedigree.nanimdata; ++number) {
    for (std::size_t j = 0; j < nfix; ++j)
      if (pattern(j) == LevelPattern::herd_year_season)
        start[j] = static_cast<std::int64_t>(uniform_index(rng, options.effect_levels[j]));
    const double animal_part = pedigree.breeding_value[birth_index_of(pedigree, number)] +
                               truth.permanent[number - 1];
    for (std::int32_t r = 0; r < truth.record_count[number - 1]; ++r, ++record) {
      double y = truth.mean + animal_part;
      append_whole(file, number);
      for (std::size_t j = 0; j < nfix; ++j) {
        std::int32_t level;
        if (next_placed[j] < placed[j].size() && placed[j][next_placed[j]].first == record) {
          level = placed[j][next_placed[j]++].second;
        } else if (pattern(j) == LevelPattern::herd_year_season) {
          level = 1 + static_cast<std::int32_t>((start[j] + r) % options.effect_levels[j]);
        } else if (pattern(j) == LevelPattern::parity) {
          level = std::min<std::int32_t>(r + 1, options.effect_levels[j]);
        } else {
          level = 1 + static_cast<std::int32_t>(uniform_index(rng, options.effect_levels[j]));
        }
        y += truth.level_effects[j][level - 1];
        append_char(file, ' ');
        append_whole(file, level);
      }
      for (std::size_t k = 0; k < ncov; ++k) {
        const double x = round_to_decimals(
            normal_with_variance(rng, kCovariateMean, kCovariateVariance), kDecimals);
        cov_min[k] = std::min(cov_min[k], x);
        cov_max[k] = std::max(cov_max[k], x);
        y += truth.slopes[k] * x;
        append_char(file, ' ');
        append_fixed(file, x, kDecimals);
      }
      y += normal_with_variance(rng, 0.0, options.ve);
      append_char(file, ' ');
      append_fixed(file, y, kDecimals);
      append_char(file, '\n');
    }
  }

  for (std::size_t k = 0; k < ncov; ++k)
    if (!(cov_min[k] < cov_max[k]))
      throw std::runtime_error("covariate " + std::to_string(k + 1) +
                               " came out constant; use more records or another --seed");
}
