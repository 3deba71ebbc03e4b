// Reads the breeder's pedigree table into the animal register: each listed
// animal gets its parents; duplicates and impossible parent roles are
// reported with their lines.
#pragma once

#include <array>
#include <cstddef>

#include "animal_register.h"
#include "diagnostics.h"
#include "prep_settings.h"
#include "text_file.h"

namespace prep {

struct PedigreeReadSummary {
  Separator separator = Separator::kWhitespace;
  bool headerLine = false;
  std::array<std::size_t, 3> columns{0, 1, 2};  // animal, sire and dam, from 0
  std::size_t linesRead = 0;                    // pedigree records, header excluded
  std::size_t identicalDuplicates = 0;
  std::size_t oneParentKnown = 0;
  std::size_t linesWithoutAnimal = 0;
};

// Heuristic for `pedigree_header = auto`: the first line is a header when
// one of its fields reads like a parent column's name (sire, dam, father,
// ...). Such a header also places the columns: sire and dam by their names,
// the animal by its name (animal, id, ...) or as the first other column.
bool LooksLikePedigreeHeader(std::string_view sireField, std::string_view damField);

PedigreeReadSummary ReadPedigree(const TextFile& file, const PrepSettings& settings, AnimalRegister& animals,
                                 Diagnostics& diag);

// Errors for every animal named both as a sire and as a dam.
void CheckParentRoles(const AnimalRegister& animals, const std::string& pedigreePath, Diagnostics& diag);

}  // namespace prep
