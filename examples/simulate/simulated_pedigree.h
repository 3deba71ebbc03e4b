#pragma once
// The simulated population: who descends from whom and the true breeding
// values. Animals are held in birth order (generation 0 first); the numbers
// the program sees are assigned by ProgramNumber().
#include <cstdint>
#include <vector>

#include "random_source.h"

namespace simulate {

struct SimulatedPedigree {
  std::int64_t nped = 0;
  std::int64_t nanimdata = 0;  // the youngest nanimdata animals have records
  // Birth-order index of each animal's parents; -1 when unknown (founders).
  std::vector<std::int32_t> sire;
  std::vector<std::int32_t> dam;
  // First birth-order index of each generation, plus nped at the end.
  std::vector<std::int64_t> generationStart;
  std::vector<double> breedingValue;
};

// Builds generations of (almost) equal size. Each generation after the first
// takes its sires from a pool of about a tenth of the previous generation's
// males and its dams from all of that generation's females; within a
// generation even positions are males, odd positions females.
// Breeding values: founders N(0, va), others the parent average plus a
// Mendelian sampling deviate N(0, va/2).
//
// With `sires` > 0 each generation takes exactly that many sires (at most
// all males), which makes an inbred population after a few generations, and
// the breeding values follow its genetics: Mendelian sampling deviates
// N(0, va (1/2 - (F_sire + F_dam)/4)), F the parents' inbreeding
// coefficients. The parents of all generations are then drawn first, the
// breeding values after.
SimulatedPedigree SimulatePedigree(std::int64_t nped, int generations, std::int64_t nanimdata, double va,
                                   RandomSource& rng, std::int64_t sires = 0);

// One more vector of breeding values on the same pedigree with VA 1:
// founders N(0, 1), the others as above (with the parents' inbreeding when
// `inbred`), for traits correlated with the first.
std::vector<double> StandardBreedingValues(const SimulatedPedigree& pedigree, bool inbred, RandomSource& rng);

// Number used in the files: animals with records (the youngest) get
// 1..nanimdata, the others nanimdata+1..nped, each group in birth order.
std::int64_t ProgramNumber(const SimulatedPedigree& pedigree, std::int64_t birthIndex);

// Inverse of ProgramNumber().
std::int64_t BirthIndexOf(const SimulatedPedigree& pedigree, std::int64_t number);

// Program number of a parent, 0 when unknown.
inline std::int64_t ParentNumber(const SimulatedPedigree& pedigree, std::int32_t parent) {
  return parent < 0 ? 0 : ProgramNumber(pedigree, parent);
}

}  // namespace simulate
