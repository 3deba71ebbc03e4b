#include "unlisted_parents.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "io/file_error.h"

namespace prep {

bool looks_like_unknown_parent_code(std::string_view id) {
  bool letter = false, digit = false, nonzero_digit = false;
  for (char c : id) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) letter = true;
    if (std::isdigit(u)) {
      digit = true;
      if (c != '0') nonzero_digit = true;
    }
  }
  if (!letter && !digit) return true;
  if (digit) return !nonzero_digit;
  return true;  // letters only: a word
}

void warn_unlisted_parents(const AnimalRegister& animals, std::size_t offspring_limit,
                           const std::string& pedigree_path, Diagnostics& diag) {
  std::vector<std::size_t> offspring(animals.info.size(), 0);
  for (const AnimalInfo& info : animals.info) {
    if (info.sire != kNoAnimal) ++offspring[info.sire];
    if (info.dam != kNoAnimal && info.dam != info.sire) ++offspring[info.dam];
  }
  for (std::size_t i = 0; i < animals.info.size(); ++i) {
    const AnimalInfo& info = animals.info[i];
    if (offspring[i] == 0 || info.pedigree_line != 0) continue;
    const bool many = offspring[i] > offspring_limit;
    const bool code = looks_like_unknown_parent_code(animals.ids[i]);
    if (!many && !code) continue;
    const std::uint32_t first_line = std::min(info.as_sire_line == 0 ? info.as_dam_line : info.as_sire_line,
                                              info.as_dam_line == 0 ? info.as_sire_line : info.as_dam_line);
    const std::string id(animals.ids[i]);
    add_warning(diag, "unlisted parent",
                FileLine(pedigree_path, std::int64_t(first_line)) + "parent " + id +
                    " is never listed as an animal and has " + std::to_string(offspring[i]) + " offspring" +
                    (code ? " (its identifier looks like a code)" : "") +
                    ": if it stands for an unknown parent, add it to unknown_parent (e.g. unknown_parent = 0 NA . " +
                    id + ")");
  }
}

}  // namespace prep
