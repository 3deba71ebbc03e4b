#include "identifier_maps.h"

#include "csv_text.h"
#include "formats/results_layout.h"
#include "text_fields.h"

namespace prep {

std::string format_animal_map(const AnimalRegister& animals, const NumberedPedigree& pedigree) {
  std::string out = "number,id,kind,records\n";
  out.reserve(pedigree.nped() * 32);
  std::size_t next_phantom = 0;
  for (std::size_t k = 0; k < pedigree.nped(); ++k) {
    append_whole(out, k + 1);
    out += ',';
    const std::uint32_t source = pedigree.source[k];
    if (source == kNoAnimal) {
      // Phantoms are created in numbering order, so they come up in turn.
      append_csv_field(out, phantom_id(animals, pedigree, pedigree.phantoms[next_phantom++]));
      out += ",phantom,0\n";
      continue;
    }
    append_csv_field(out, animals.ids[source]);
    out += k < pedigree.nanimdata ? ",recorded," : ",ancestor,";
    append_whole(out, animals.info[source].record_count);
    out += '\n';
  }
  return out;
}

std::string format_level_map(const RecordSet& records) {
  std::string out = "effect,column,level,code,label,records\n";
  for (std::size_t e = 0; e < records.effects.size(); ++e) {
    const auto& effect = records.effects[e];
    for (std::size_t l = 0; l < effect.codes.size(); ++l) {
      append_whole(out, e + 1);
      out += ',';
      append_csv_field(out, effect.column);
      out += ',';
      append_whole(out, l + 1);
      out += ',';
      append_csv_field(out, effect.codes[l]);
      out += ',' + LevelName(std::int64_t(e + 1), std::int64_t(l + 1)) + ',';
      append_whole(out, effect.records[l]);
      out += '\n';
    }
  }
  return out;
}

}  // namespace prep
