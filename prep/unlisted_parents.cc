/*
 * Finds parents that appear only in the sire or dam columns and warns about those with many
 * offspring or with an identifier shaped like a placeholder. WarnUnlistedParents counts offspring
 * per register index, skips animals that have a pedigree line of their own, and asks
 * LooksLikeUnknownParentCode whether an identifier is code-shaped.
 */
#include "unlisted_parents.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "io/file_error.h"
#include "io/short_value.h"

namespace prep {

bool LooksLikeUnknownParentCode(std::string_view id) {
  bool letter = false, digit = false, nonzeroDigit = false;
  for (char c : id) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) letter = true;
    if (std::isdigit(u)) {
      digit = true;
      if (c != '0') nonzeroDigit = true;
    }
  }
  // Traced: "-" has neither letters nor digits and returns here; "DE0000000000" has only zero
  // digits and returns true below; "DE276123" has a nonzero digit and returns false.
  if (!letter && !digit) return true;
  if (digit) return !nonzeroDigit;
  return true;  // letters only: a word
}

void WarnUnlistedParents(const AnimalRegister& animals, std::size_t offspringLimit, const std::string& pedigreePath,
                         Diagnostics& diag) {
  std::vector<std::size_t> offspring(animals.info.size(), 0);
  for (const AnimalInfo& info : animals.info) {
    if (info.sire != kNoAnimal) ++offspring[info.sire];
    // A parent given as both sire and dam of the same animal counts once for it.
    if (info.dam != kNoAnimal && info.dam != info.sire) ++offspring[info.dam];
  }
  for (std::size_t i = 0; i < animals.info.size(); ++i) {
    const AnimalInfo& info = animals.info[i];
    if (offspring[i] == 0 || info.pedigreeLine != 0) continue;
    const bool many = offspring[i] > offspringLimit;
    const bool code = LooksLikeUnknownParentCode(animals.ids[i]);
    if (!many && !code) continue;
    const std::uint32_t firstLine = std::min(info.asSireLine == 0 ? info.asDamLine : info.asSireLine,
                                             info.asDamLine == 0 ? info.asSireLine : info.asDamLine);
    const std::string id(animals.ids[i]);
    AddWarning(diag, "unlisted parent",
               FileLine(pedigreePath, std::int64_t(firstLine)) + "parent " + ShortValue(id) +
                   " is never listed as an animal and has " + std::to_string(offspring[i]) + " offspring" +
                   (code ? " (its identifier looks like a code)" : "") +
                   ": if it stands for an unknown parent, add it to unknown_parent (e.g. unknown_parent = 0 NA . " +
                   id + ")");
  }
}

}  // namespace prep
