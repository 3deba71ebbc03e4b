// Turns the register into the program's pedigree: animals with records are
// numbered 1..nanimdata in order of their first record, then every ancestor
// reached by tracing parents upward is numbered after them. Animals no
// record leads to are left out. A parent that is unknown while the other
// is known is replaced by a new founder of its own (a "phantom" parent):
// the program accepts only both parents known or both unknown, and a
// founder parent with no other offspring gives the real animals exactly
// the relationships of the one-known-parent rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "animal_register.h"
#include "diagnostics.h"

namespace prep {

struct PhantomParent {
  std::uint32_t number = 0;       // its program number
  std::uint32_t childNumber = 0;  // the animal whose parent it stands for
  bool isSire = false;
};

struct NumberedPedigree {
  std::uint32_t nanimdata = 0;
  // Indexed by program number - 1; parent numbers 0 = unknown.
  std::vector<std::uint32_t> sire;
  std::vector<std::uint32_t> dam;
  std::vector<std::uint32_t> source;  // register index; kNoAnimal for phantoms
  std::vector<PhantomParent> phantoms;
  std::vector<std::uint32_t> numberOf;  // register index -> program number, 0 = left out

  std::size_t foundersAdded = 0;     // record animals absent from the pedigree file
  std::size_t droppedUnrelated = 0;  // pedigree animals no record leads to
  std::size_t nped() const { return sire.size(); }
};

NumberedPedigree NumberPedigree(const AnimalRegister& animals, const std::vector<std::uint32_t>& recordedAnimals,
                                const std::string& dataPath, Diagnostics& diag);

// Errors for animals that are their own ancestors, among the numbered ones,
// each with the loop of identifiers and the pedigree line of its first animal.
void CheckCycles(const AnimalRegister& animals, const NumberedPedigree& pedigree, const std::string& pedigreePath,
                 Diagnostics& diag);

// Identifier written in the maps for a phantom parent, e.g. "phantom_dam_of_C17".
std::string PhantomId(const AnimalRegister& animals, const NumberedPedigree& pedigree, const PhantomParent& phantom);

}  // namespace prep
