// The maps back to the breeder's identifiers, as CSV:
//   animal_map.csv  number,id,kind,records   (kind: recorded, ancestor, phantom)
//   level_map.csv   effect,column,level,code,label,records
// The label is the column name the program gives the level in Results.txt.
#pragma once

#include <string>

#include "animal_register.h"
#include "pedigree_numbering.h"
#include "record_reader.h"

namespace prep {

std::string format_animal_map(const AnimalRegister& animals, const NumberedPedigree& pedigree);
std::string format_level_map(const RecordSet& records);

// Results.txt labels: "ef2lev3", "cov 1".
std::string level_label(std::size_t effect_number, std::size_t level_number);
std::string covariate_label(std::size_t covariate_number);

}  // namespace prep
