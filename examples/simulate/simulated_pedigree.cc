/*
 * Builds the simulated population in birth order. It first fixes the generation boundaries and the
 * founders' breeding values. Each later generation then gets its sires from a pool of the previous
 * generation's males, at even offsets, and its dams from that generation's females, at odd
 * offsets. Without a fixed sire count, each breeding value is drawn as soon as the animal's
 * parents are chosen. With one, all parents are chosen first, and DrawDescendants then uses
 * inbreeding coefficients. The last two functions map between birth index and the 1-based program
 * numbers used in the files.
 */
#include "simulated_pedigree.h"

#include <algorithm>
#include <numeric>

#include "model/inbreeding.h"

namespace simulate {

namespace {

// Share of a generation's males that become sires of the next.
constexpr double kSireShare = 0.1;

// F of every animal, indexed by birth index + 1.
std::vector<double> PedigreeInbreeding(const SimulatedPedigree& ped) {
  // InbreedingCoefficients takes 1-based ids with 0 for an unknown parent, so the -1 parents
  // become 0. The result is indexed the same way, which is why callers read f[s + 1].
  std::vector<PedigreeRecord> records(static_cast<std::size_t>(ped.nped));
  for (std::int64_t i = 0; i < ped.nped; ++i)
    records[i] = {static_cast<std::int32_t>(i + 1), ped.sire[i] + 1, ped.dam[i] + 1};
  return InbreedingCoefficients(records, static_cast<std::int32_t>(ped.nped), "the simulated pedigree");
}

// The breeding values of every animal after the founders: the parent
// average plus a Mendelian sampling deviate N(0, va (1/2 - (F_s + F_d)/4)).
void DrawDescendants(const SimulatedPedigree& ped, double va, const std::vector<double>& f, RandomSource& rng,
                     std::vector<double>& values) {
  // Parents always lie in the previous generation, so walking in birth order draws every parent's
  // value before its offspring's.
  for (std::int64_t i = ped.generationStart[1]; i < ped.nped; ++i) {
    const std::int32_t s = ped.sire[i], d = ped.dam[i];
    const double parentAverage = 0.5 * (values[s] + values[d]);
    // This is a variance: with va 2, F_sire 0.25 and F_dam 0 it is 2 × (0.5 − 0.0625) = 0.875.
    const double mendelian = va * (0.5 - (f[s + 1] + f[d + 1]) * 0.25);
    values[i] = NormalWithVariance(rng, parentAverage, mendelian);
  }
}

}  // namespace

SimulatedPedigree SimulatePedigree(std::int64_t nped, int generations, std::int64_t nanimdata, double va,
                                   RandomSource& rng, std::int64_t sires) {
  SimulatedPedigree ped;
  ped.nped = nped;
  ped.nanimdata = nanimdata;
  ped.sire.assign(nped, -1);
  ped.dam.assign(nped, -1);
  ped.breedingValue.assign(nped, 0.0);

  ped.generationStart.resize(generations + 1);
  // Integer division splits the animals as evenly as possible: nped 10 with 3 generations gives
  // starts 0, 3, 6 and 10.
  for (int g = 0; g <= generations; ++g) ped.generationStart[g] = nped * g / generations;

  for (std::int64_t i = 0; i < ped.generationStart[1]; ++i) ped.breedingValue[i] = NormalWithVariance(rng, 0.0, va);

  std::vector<std::int32_t> sirePool;
  for (int g = 1; g < generations; ++g) {
    const std::int64_t parentsBegin = ped.generationStart[g - 1];
    const std::int64_t parentsSize = ped.generationStart[g] - parentsBegin;
    // Males sit at even offsets from the generation start. A generation of 3 has 2 males (offsets
    // 0 and 2) and 1 female (offset 1).
    const std::int64_t males = (parentsSize + 1) / 2;  // even positions
    const std::int64_t females = parentsSize / 2;      // odd positions

    // Choose distinct sires by a partial Fisher-Yates shuffle of the males.
    const std::int64_t poolSize =
        sires > 0 ? std::min(sires, males) : std::max<std::int64_t>(1, static_cast<std::int64_t>(kSireShare * males));
    sirePool.resize(males);
    for (std::int64_t m = 0; m < males; ++m) sirePool[m] = static_cast<std::int32_t>(parentsBegin + 2 * m);
    // Each step swaps entry k with an entry from k onward, so the first poolSize entries end up as
    // distinct males.
    for (std::int64_t k = 0; k < poolSize; ++k) std::swap(sirePool[k], sirePool[k + UniformIndex(rng, males - k)]);

    for (std::int64_t i = ped.generationStart[g]; i < ped.generationStart[g + 1]; ++i) {
      const std::int32_t s = sirePool[UniformIndex(rng, poolSize)];
      // Dams are drawn with replacement from all females of the previous generation.
      const auto d = static_cast<std::int32_t>(parentsBegin + 2 * UniformIndex(rng, females) + 1);
      ped.sire[i] = s;
      ped.dam[i] = d;
      if (sires > 0) continue;  // breeding values once all parents are known
      const double parentAverage = 0.5 * (ped.breedingValue[s] + ped.breedingValue[d]);
      // Without inbreeding, the Mendelian sampling variance is a fixed 0.5 va.
      ped.breedingValue[i] = NormalWithVariance(rng, parentAverage, 0.5 * va);
    }
  }
  if (sires > 0) DrawDescendants(ped, va, PedigreeInbreeding(ped), rng, ped.breedingValue);
  return ped;
}

std::vector<double> StandardBreedingValues(const SimulatedPedigree& ped, bool inbred, RandomSource& rng) {
  std::vector<double> values(static_cast<std::size_t>(ped.nped), 0.0);
  for (std::int64_t i = 0; i < ped.generationStart[1]; ++i) values[i] = StandardNormal(rng);
  // With inbred false, a zero vector of nped + 1 entries keeps the f[s + 1] indexing in
  // DrawDescendants valid and gives every deviate variance 1/2.
  const std::vector<double> f =
      inbred ? PedigreeInbreeding(ped) : std::vector<double>(static_cast<std::size_t>(ped.nped) + 1, 0.0);
  DrawDescendants(ped, 1.0, f, rng, values);
  return values;
}

std::int64_t ProgramNumber(const SimulatedPedigree& ped, std::int64_t birthIndex) {
  // With nped 10 and nanimdata 4, the first animal with records has birth index 6. Birth indices
  // 6..9 become numbers 1..4, and birth indices 0..5 become 5..10.
  const std::int64_t firstWithRecords = ped.nped - ped.nanimdata;
  return birthIndex >= firstWithRecords ? birthIndex - firstWithRecords + 1 : ped.nanimdata + 1 + birthIndex;
}

std::int64_t BirthIndexOf(const SimulatedPedigree& ped, std::int64_t number) {
  const std::int64_t firstWithRecords = ped.nped - ped.nanimdata;
  // Reverses that mapping: number 1 maps to 6 + 1 − 1 = 6, and number 5 maps to 5 − 4 − 1 = 0.
  return number <= ped.nanimdata ? firstWithRecords + number - 1 : number - ped.nanimdata - 1;
}

}  // namespace simulate
