/*
 * Formats the two CSV maps from numbers back to the breeder's names. The animal map walks the
 * numbered pedigree in order and gives each number its id, its kind and its record count. The
 * level map lists every level of every fixed effect, with the label that matches it in
 * Results.txt.
 */
#include "identifier_maps.h"

#include "formats/csv_fields.h"
#include "formats/results_layout.h"
#include "text_fields.h"

namespace prep {

std::string FormatAnimalMap(const AnimalRegister& animals, const NumberedPedigree& pedigree) {
  std::string out = "number,id,kind,records\n";
  // About 32 bytes per row is reserved to avoid repeated growth; longer rows simply grow the
  // string.
  out.reserve(pedigree.nped() * 32);
  std::size_t nextPhantom = 0;
  // `k` counts from 0 while the map's numbers count from 1, hence k + 1.
  for (std::size_t k = 0; k < pedigree.nped(); ++k) {
    AppendWhole(out, k + 1);
    out += ',';
    const std::uint32_t source = pedigree.source[k];
    // An entry without a source animal is a phantom. Phantom ids are taken from `phantoms` in
    // turn, so that list must hold the phantoms in numbering order.
    if (source == kNoAnimal) {
      // Phantoms are created in numbering order, so they come up in turn.
      AppendCsvField(out, PhantomId(animals, pedigree, pedigree.phantoms[nextPhantom++]));
      out += ",phantom,0\n";
      continue;
    }
    AppendCsvField(out, animals.ids[source]);
    // Numbers below `nanimdata` are the recorded animals, so the kind comes from position alone;
    // the record count still comes from the register.
    out += k < pedigree.nanimdata ? ",recorded," : ",ancestor,";
    AppendWhole(out, animals.info[source].recordCount);
    out += '\n';
  }
  return out;
}

std::string FormatLevelMap(const RecordSet& records) {
  std::string out = "effect,column,level,code,label,records\n";
  for (std::size_t e = 0; e < records.effects.size(); ++e) {
    const auto& effect = records.effects[e];
    // Effects and levels are both numbered from 1: the second level of the first effect is written
    // as effect 1, level 2.
    for (std::size_t l = 0; l < effect.codes.size(); ++l) {
      AppendWhole(out, e + 1);
      out += ',';
      AppendCsvField(out, effect.column);
      out += ',';
      AppendWhole(out, l + 1);
      out += ',';
      AppendCsvField(out, effect.codes[l]);
      // LevelName gives the column name of this level in Results.txt for the same effect and level
      // numbers.
      out += ',' + LevelName(std::int64_t(e + 1), std::int64_t(l + 1)) + ',';
      AppendWhole(out, effect.records[l]);
      out += '\n';
    }
  }
  return out;
}

}  // namespace prep
