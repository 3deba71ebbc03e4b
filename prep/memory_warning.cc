/*
 * Builds a ModelShape from the read records, the numbered pedigree and the settings, then asks the
 * memory estimate for a warning against the machine's memory and files it under "memory" when one
 * comes back. The pedigree must be numbered first, since the shape takes nanimdata and nped from
 * it.
 */
#include "memory_warning.h"

#include <algorithm>
#include <vector>

#include "chain_advice.h"
#include "model/memory_estimate.h"

namespace prep {

ModelShape ShapeOf(const RecordSet& records, const NumberedPedigree& pedigree, const PrepSettings& settings) {
  const std::vector<std::size_t> random = RandomEffectNumbers(settings);
  ModelShape shape;
  shape.ndata = std::int64_t(RecordCount(records));
  shape.nped = std::int64_t(pedigree.nped());
  shape.nanimdata = pedigree.nanimdata;
  shape.ncov = std::int64_t(records.covariateCount);
  const std::size_t stride = records.effectCount;
  for (std::size_t e = 0; e < records.effects.size(); ++e) {
    EffectShape effect;
    effect.name = records.effects[e].column;
    effect.levels = std::int64_t(records.effects[e].codes.size());
    std::vector<std::uint32_t> animals;
    // For a random effect the record loop below never runs, so its last-level record and animal
    // counts stay zero.
    const bool isRandom = std::find(random.begin(), random.end(), e + 1) != random.end();
    for (std::size_t r = 0; r < RecordCount(records) && !isRandom; ++r) {
      // Levels are stored row by row, effectCount per record. A record sits at the last level when
      // its code equals the number of codes, e.g. code 3 with three codes.
      if (records.levels[r * stride + e] != std::uint32_t(effect.levels)) continue;
      ++effect.lastLevelRecords;
      animals.push_back(records.animal[r]);
    }
    std::sort(animals.begin(), animals.end());
    // Sorting and unique leave each animal once, so an animal with several records at the last
    // level counts once.
    effect.lastLevelAnimals = std::unique(animals.begin(), animals.end()) - animals.begin();
    shape.effects.push_back(effect);
  }
  return shape;
}

void WarnMemory(const RecordSet& records, const NumberedPedigree& pedigree, const PrepSettings& settings,
                Diagnostics& diag) {
  const ModelShape shape = ShapeOf(records, pedigree, settings);
  // A given machine_memory_mb is turned into bytes at 1e6 per MB; without it the memory of the
  // machine running this is used.
  const double machine = settings.machineMemoryMb ? double(*settings.machineMemoryMb) * 1e6 : MachineMemoryBytes();
  // The estimate of the run the next: line starts, with the coding it
  // advises.
  const std::string warning = MemoryWarning(shape, AdvisedCoding(shape), machine);
  if (!warning.empty()) AddWarning(diag, "memory", warning);
}

}  // namespace prep
