// The maps back to the breeder's identifiers, as CSV:
//   animal_map.csv  number,id,kind,records   (kind: recorded, ancestor, phantom)
//   level_map.csv   effect,column,level,code,label,records
// The label is the name repgibbs-summary gives the level's column of
// Results.txt (which prints numbers of 100 or more as "**").
#pragma once

#include <string>

#include "animal_register.h"
#include "pedigree_numbering.h"
#include "record_reader.h"

namespace prep {

std::string FormatAnimalMap(const AnimalRegister& animals, const NumberedPedigree& pedigree);
std::string FormatLevelMap(const RecordSet& records);

}  // namespace prep
