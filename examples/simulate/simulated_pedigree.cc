#include "simulated_pedigree.h"

#include <algorithm>
#include <numeric>

#include "model/inbreeding.h"

namespace {

// Share of a generation's males that become sires of the next.
constexpr double kSireShare = 0.1;

}  // namespace

SimulatedPedigree simulate_pedigree(std::int64_t nped, int generations, std::int64_t nanimdata,
                                    double va, RandomSource& rng, std::int64_t sires) {
  SimulatedPedigree ped;
  ped.nped = nped;
  ped.nanimdata = nanimdata;
  ped.sire.assign(nped, -1);
  ped.dam.assign(nped, -1);
  ped.breeding_value.assign(nped, 0.0);

  ped.generation_start.resize(generations + 1);
  for (int g = 0; g <= generations; ++g)
    ped.generation_start[g] = nped * g / generations;

  for (std::int64_t i = 0; i < ped.generation_start[1]; ++i)
    ped.breeding_value[i] = normal_with_variance(rng, 0.0, va);

  std::vector<std::int32_t> sire_pool;
  for (int g = 1; g < generations; ++g) {
    const std::int64_t parents_begin = ped.generation_start[g - 1];
    const std::int64_t parents_size = ped.generation_start[g] - parents_begin;
    const std::int64_t males = (parents_size + 1) / 2;  // even positions
    const std::int64_t females = parents_size / 2;      // odd positions

    // Choose distinct sires by a partial Fisher-Yates shuffle of the males.
    const std::int64_t pool_size =
        sires > 0 ? std::min(sires, males)
                  : std::max<std::int64_t>(1, static_cast<std::int64_t>(kSireShare * males));
    sire_pool.resize(males);
    for (std::int64_t m = 0; m < males; ++m)
      sire_pool[m] = static_cast<std::int32_t>(parents_begin + 2 * m);
    for (std::int64_t k = 0; k < pool_size; ++k)
      std::swap(sire_pool[k], sire_pool[k + uniform_index(rng, males - k)]);

    for (std::int64_t i = ped.generation_start[g]; i < ped.generation_start[g + 1]; ++i) {
      const std::int32_t s = sire_pool[uniform_index(rng, pool_size)];
      const auto d =
          static_cast<std::int32_t>(parents_begin + 2 * uniform_index(rng, females) + 1);
      ped.sire[i] = s;
      ped.dam[i] = d;
      if (sires > 0) continue;  // breeding values once all parents are known
      const double parent_average = 0.5 * (ped.breeding_value[s] + ped.breeding_value[d]);
      ped.breeding_value[i] = normal_with_variance(rng, parent_average, 0.5 * va);
    }
  }
  if (sires > 0) {
    std::vector<PedigreeRecord> records(static_cast<std::size_t>(nped));
    for (std::int64_t i = 0; i < nped; ++i)
      records[i] = {static_cast<std::int32_t>(i + 1), ped.sire[i] + 1, ped.dam[i] + 1};
    const std::vector<double> f =
        InbreedingCoefficients(records, static_cast<std::int32_t>(nped), "the simulated pedigree");
    for (std::int64_t i = ped.generation_start[1]; i < nped; ++i) {
      const std::int32_t s = ped.sire[i], d = ped.dam[i];
      const double parent_average = 0.5 * (ped.breeding_value[s] + ped.breeding_value[d]);
      const double mendelian = va * (0.5 - (f[s + 1] + f[d + 1]) * 0.25);
      ped.breeding_value[i] = normal_with_variance(rng, parent_average, mendelian);
    }
  }
  return ped;
}

std::int64_t program_number(const SimulatedPedigree& ped, std::int64_t birth_index) {
  const std::int64_t first_with_records = ped.nped - ped.nanimdata;
  return birth_index >= first_with_records ? birth_index - first_with_records + 1
                                           : ped.nanimdata + 1 + birth_index;
}

std::int64_t birth_index_of(const SimulatedPedigree& ped, std::int64_t number) {
  const std::int64_t first_with_records = ped.nped - ped.nanimdata;
  return number <= ped.nanimdata ? first_with_records + number - 1
                                 : number - ped.nanimdata - 1;
}
