#include "pedigree_numbering.h"

#include <cstdint>

#include "io/file_error.h"
#include "model/pedigree_loops.h"

namespace prep {

NumberedPedigree number_pedigree(const AnimalRegister& animals,
                                 const std::vector<std::uint32_t>& recorded_animals,
                                 const std::string& data_path, Diagnostics& diag) {
  NumberedPedigree ped;
  ped.number_of.assign(animals.info.size(), 0);
  auto add_real = [&](std::uint32_t index) {
    ped.source.push_back(index);
    ped.sire.push_back(0);
    ped.dam.push_back(0);
    ped.number_of[index] = static_cast<std::uint32_t>(ped.source.size());
  };
  for (std::uint32_t index : recorded_animals) {
    add_real(index);
    const AnimalInfo& info = animals.info[index];
    if (info.pedigree_line == 0 && info.as_sire_line == 0 && info.as_dam_line == 0) {
      ++ped.founders_added;
      add_warning(diag, "not in pedigree",
                  FileLine(data_path, info.first_data_line) + "animal " +
                      std::string(animals.ids[index]) +
                      " is not in the pedigree: added as a founder (parents unknown)");
    }
  }
  ped.nanimdata = static_cast<std::uint32_t>(ped.source.size());

  // Breadth-first upward: the list itself is the queue.
  for (std::size_t k = 0; k < ped.source.size(); ++k) {
    const std::uint32_t index = ped.source[k];
    if (index == kNoAnimal) continue;  // phantoms have no parents
    const AnimalInfo& info = animals.info[index];
    const bool sire_known = info.sire != kNoAnimal;
    const bool dam_known = info.dam != kNoAnimal;
    if (!sire_known && !dam_known) continue;
    std::uint32_t parent_number[2];
    const std::uint32_t parents[2] = {info.sire, info.dam};
    for (int p = 0; p < 2; ++p) {
      if (parents[p] != kNoAnimal) {
        if (ped.number_of[parents[p]] == 0) add_real(parents[p]);
        parent_number[p] = ped.number_of[parents[p]];
      } else {
        ped.source.push_back(kNoAnimal);
        ped.sire.push_back(0);
        ped.dam.push_back(0);
        parent_number[p] = static_cast<std::uint32_t>(ped.source.size());
        ped.phantoms.push_back({parent_number[p], static_cast<std::uint32_t>(k + 1), p == 0});
      }
    }
    ped.sire[k] = parent_number[0];
    ped.dam[k] = parent_number[1];
  }

  for (std::size_t i = 0; i < animals.info.size(); ++i) {
    const AnimalInfo& info = animals.info[i];
    bool in_pedigree_file = info.pedigree_line != 0 || info.as_sire_line != 0 || info.as_dam_line != 0;
    if (in_pedigree_file && ped.number_of[i] == 0) ++ped.dropped_unrelated;
  }
  return ped;
}

void check_cycles(const AnimalRegister& animals, const NumberedPedigree& ped,
                  const std::string& pedigree_path, Diagnostics& diag) {
  std::vector<std::uint32_t> sire(animals.info.size()), dam(animals.info.size());
  for (std::size_t i = 0; i < animals.info.size(); ++i) {
    sire[i] = animals.info[i].sire;
    dam[i] = animals.info[i].dam;
  }
  const auto loops = FindAncestorLoops(sire, dam, kNoAnimal, ped.source, SIZE_MAX);
  for (const std::vector<std::uint32_t>& loop_animals : loops) {
    const std::uint32_t parent = loop_animals.back();
    std::string loop;
    for (std::size_t k = 0; k + 1 < loop_animals.size(); ++k) loop += std::string(animals.ids[loop_animals[k]]) + " -> ";
    loop += std::string(animals.ids[parent]);
    add_error(diag, "cycle",
              FileLine(pedigree_path, animals.info[parent].pedigree_line) +
                  "animal " + std::string(animals.ids[parent]) +
                  " is its own ancestor (offspring -> parent: " + loop + ")");
  }
}

std::string phantom_id(const AnimalRegister& animals, const NumberedPedigree& pedigree,
                       const PhantomParent& phantom) {
  std::uint32_t child_source = pedigree.source[phantom.child_number - 1];
  return std::string(phantom.is_sire ? "phantom_sire_of_" : "phantom_dam_of_") +
         std::string(animals.ids[child_source]);
}

}  // namespace prep
