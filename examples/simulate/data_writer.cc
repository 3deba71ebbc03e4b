/*
 * Writes data.txt one record at a time. For each fixed effect, PlaceEveryLevel first fixes one
 * record position per level, sorted by position. The main loop then walks animals 1..nanimdata and
 * their record counts and writes the animal, one level per fixed effect, the covariates and one
 * observation per trait. Each observation sums the mean, the animal's breeding value and permanent
 * effect, the level effects, and slope times covariate, then adds a residual. With traits, the
 * residuals are correlated through the Cholesky factor of R0, and some observations are replaced
 * by the missing code.
 */
#include "data_writer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace simulate {

namespace {

constexpr double kCovariateMean = 30.0;
constexpr double kCovariateVariance = 25.0;
constexpr int kDecimals = 4;

// Record positions (in file order) that must carry a given level, sorted by
// position: one randomly chosen distinct record per level.
std::vector<std::pair<std::int64_t, std::int32_t>> PlaceEveryLevel(int levels, std::int64_t ndata, RandomSource& rng) {
  // Partial Fisher-Yates over 0..ndata-1 with only the touched slots stored.
  std::unordered_map<std::int64_t, std::int64_t> swapped;
  auto slot = [&](std::int64_t i) {
    auto it = swapped.find(i);
    return it == swapped.end() ? i : it->second;
  };
  std::vector<std::pair<std::int64_t, std::int32_t>> placed(levels);
  for (int k = 0; k < levels; ++k) {
    // Partial Fisher-Yates: j is drawn from [k, ndata-1], slot(j) is the value now at j, and slot
    // k's value moves to j. Example with ndata 5: draw 3 gives chosen 3 and swapped[3]=0; then
    // draw 3 again gives chosen slot(3)=0 and swapped[3]=1. The positions stay distinct.
    // UniformIndex needs ndata - k >= 1, so levels must not exceed ndata.
    const std::int64_t j = k + static_cast<std::int64_t>(UniformIndex(rng, ndata - k));
    const std::int64_t chosen = slot(j);
    swapped[j] = slot(k);
    placed[k] = {chosen, k + 1};
  }
  // Sorting by position lets the writer consume each list with a single cursor (nextPlaced) while
  // records go out in file order.
  std::sort(placed.begin(), placed.end());
  return placed;
}

}  // namespace

void WriteDataFile(PendingFile& file, const SimulateOptions& options, const SimulatedPedigree& pedigree,
                   const TrueEffects& truth, RandomSource& rng, const TraitTruth* traits) {
  // One observation per trait; the single-trait model is one trait of its own.
  const std::size_t ntraits = traits != nullptr ? std::size_t(options.traits) : 1;
  const auto effectsOf = [&](std::size_t t) -> const TrueEffects& {
    return traits != nullptr ? traits->traits[t] : truth;
  };
  TraitMatrix residualFactor;
  // R0 is factored once; every record's correlated residuals come from this factor.
  if (traits != nullptr) CholeskyLower(traits->covariances.r0, residualFactor);
  std::vector<double> y(ntraits);
  const std::size_t nfix = options.effectLevels.size();
  const std::size_t ncov = truth.slopes.size();

  std::vector<std::vector<std::pair<std::int64_t, std::int32_t>>> placed(nfix);
  std::vector<std::size_t> nextPlaced(nfix, 0);
  // All placements are drawn before any record, so the generator's sequence starts with them,
  // effect by effect, and only then come the per-record draws.
  for (std::size_t j = 0; j < nfix; ++j) placed[j] = PlaceEveryLevel(options.effectLevels[j], truth.ndata, rng);

  // Each covariate's range starts empty (infinity, minus infinity), which is what the constancy
  // check at the end relies on.
  std::vector<double> covMin(ncov, std::numeric_limits<double>::infinity());
  std::vector<double> covMax(ncov, -std::numeric_limits<double>::infinity());

  auto pattern = [&](std::size_t j) {
    return j < options.effectPatterns.size() ? options.effectPatterns[j] : LevelPattern::kUniform;
  };
  std::vector<std::int64_t> start(nfix, 0);
  std::int64_t record = 0;
  for (std::int64_t number = 1; number <= pedigree.nanimdata; ++number) {
    // One random start per animal for each herd-year-season effect, drawn whether or not the
    // animal has records.
    for (std::size_t j = 0; j < nfix; ++j)
      if (pattern(j) == LevelPattern::kHerdYearSeason)
        start[j] = static_cast<std::int64_t>(UniformIndex(rng, options.effectLevels[j]));
    const auto animalPart = [&](std::size_t t) {
      // Animal numbers are 1-based, while breeding values are indexed by birth order and permanent
      // effects by number - 1.
      const std::int64_t i = BirthIndexOf(pedigree, number);
      return traits != nullptr ? traits->breedingValues[t][i] + traits->traits[t].permanent[number - 1]
                               : pedigree.breedingValue[i] + truth.permanent[number - 1];
    };
    // `record` counts records across all animals, so it is the file position matched against the
    // placed lists.
    for (std::int32_t r = 0; r < truth.recordCount[number - 1]; ++r, ++record) {
      for (std::size_t t = 0; t < ntraits; ++t) y[t] = effectsOf(t).mean + animalPart(t);
      AppendWhole(file, number);
      for (std::size_t j = 0; j < nfix; ++j) {
        std::int32_t level;
        // A placed level overrides the effect's pattern. The forced record still counts as its
        // k-th record, so a herd-year-season or parity sequence simply skips that record.
        if (nextPlaced[j] < placed[j].size() && placed[j][nextPlaced[j]].first == record) {
          level = placed[j][nextPlaced[j]++].second;
        } else if (pattern(j) == LevelPattern::kHerdYearSeason) {
          // Consecutive levels wrap around. Example with 5 levels and start 3: records r=0,1,2 get
          // levels 4, 5, 1.
          level = 1 + static_cast<std::int32_t>((start[j] + r) % options.effectLevels[j]);
        } else if (pattern(j) == LevelPattern::kParity) {
          // Parity caps at the last level. Example with P=3: records r=0..4 get parities 1, 2, 3,
          // 3, 3.
          level = std::min<std::int32_t>(r + 1, options.effectLevels[j]);
        } else {
          level = 1 + static_cast<std::int32_t>(UniformIndex(rng, options.effectLevels[j]));
        }
        // Levels are 1-based in the file, hence the - 1 to index the level effects.
        for (std::size_t t = 0; t < ntraits; ++t) y[t] += effectsOf(t).levelEffects[j][level - 1];
        AppendChar(file, ' ');
        AppendWhole(file, level);
      }
      for (std::size_t k = 0; k < ncov; ++k) {
        // The covariate is rounded before it enters y, so the observation agrees with the value as
        // written, not the unrounded draw.
        const double x = RoundToDecimals(NormalWithVariance(rng, kCovariateMean, kCovariateVariance), kDecimals);
        covMin[k] = std::min(covMin[k], x);
        covMax[k] = std::max(covMax[k], x);
        for (std::size_t t = 0; t < ntraits; ++t) y[t] += effectsOf(t).slopes[k] * x;
        AppendChar(file, ' ');
        AppendFixed(file, x, kDecimals);
      }
      // Single trait: one residual of variance ve and no missing values, and the record ends here.
      if (traits == nullptr) {
        y[0] += NormalWithVariance(rng, 0.0, options.ve);
        AppendChar(file, ' ');
        AppendFixed(file, y[0], kDecimals);
        AppendChar(file, '\n');
        continue;
      }
      // Residuals are drawn for every trait before deciding which are missing, so the generator's
      // sequence does not depend on the missing pattern.
      const std::vector<double> e = CorrelatedNormals(residualFactor, rng);
      // Each observation is missing with the share asked for; a record that
      // would lose them all keeps one, chosen at random.
      std::vector<bool> missing(ntraits, false);
      std::size_t nmissing = 0;
      if (options.missingShare > 0.0) {
        // Each trait is missing independently with probability missingShare; nmissing counts them
        // so that a fully missing record can be detected.
        for (std::size_t t = 0; t < ntraits; ++t) nmissing += (missing[t] = Uniform01(rng) < options.missingShare);
        // One randomly chosen trait is restored, so the share of missing observations comes out a
        // little below the share asked for.
        if (nmissing == ntraits) missing[UniformIndex(rng, ntraits)] = false;
      }
      for (std::size_t t = 0; t < ntraits; ++t) {
        AppendChar(file, ' ');
        if (missing[t]) {
          AppendExact(file, options.missingCode);
        } else {
          AppendFixed(file, y[t] + e[t], kDecimals);
        }
      }
      AppendChar(file, '\n');
    }
  }

  // Checked after the whole file is written. With no records at all, min stays at infinity and max
  // at minus infinity, so this also throws.
  for (std::size_t k = 0; k < ncov; ++k)
    if (!(covMin[k] < covMax[k]))
      throw std::runtime_error("covariate " + std::to_string(k + 1) +
                               " came out constant; use more records or another --seed");
}

}  // namespace simulate
