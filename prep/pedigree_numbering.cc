/*
 * Numbers the animals for the program: record animals first, then ancestors breadth-first, with a
 * new phantom founder for each unknown parent whose partner is known. CheckCycles and PhantomId
 * read the source list this builds, so NumberPedigree runs before both. Register indices and
 * program numbers stay separate: numberOf maps one way and source the other.
 */
#include "pedigree_numbering.h"

#include <cstdint>

#include "io/file_error.h"
#include "io/short_value.h"
#include "model/pedigree_loops.h"

namespace prep {

NumberedPedigree NumberPedigree(const AnimalRegister& animals, const std::vector<std::uint32_t>& recordedAnimals,
                                const std::string& dataPath, Diagnostics& diag) {
  NumberedPedigree ped;
  // Zero marks an animal not yet numbered; program numbers start at 1.
  ped.numberOf.assign(animals.info.size(), 0);
  auto addReal = [&](std::uint32_t index) {
    ped.source.push_back(index);
    ped.sire.push_back(0);
    ped.dam.push_back(0);
    // The number is the list length after the push, so the first animal gets 1.
    ped.numberOf[index] = static_cast<std::uint32_t>(ped.source.size());
  };
  for (std::uint32_t index : recordedAnimals) {
    addReal(index);
    const AnimalInfo& info = animals.info[index];
    // An animal with no pedigree line that is never named as a parent gets unknown parents and a
    // warning.
    if (info.pedigreeLine == 0 && info.asSireLine == 0 && info.asDamLine == 0) {
      ++ped.foundersAdded;
      AddWarning(diag, "not in pedigree",
                 FileLine(dataPath, info.firstDataLine) + "animal " + ShortValue(animals.ids[index]) +
                     " is not in the pedigree: added as a founder (parents unknown)");
    }
  }
  // Record animals fill numbers 1..nanimdata; every ancestor and phantom is numbered after them.
  ped.nanimdata = static_cast<std::uint32_t>(ped.source.size());

  // Breadth-first upward: the list itself is the queue.
  for (std::size_t k = 0; k < ped.source.size(); ++k) {
    const std::uint32_t index = ped.source[k];
    if (index == kNoAnimal) continue;  // phantoms have no parents
    const AnimalInfo& info = animals.info[index];
    const bool sireKnown = info.sire != kNoAnimal;
    const bool damKnown = info.dam != kNoAnimal;
    // Both parents unknown keeps sire and dam at 0, as the program accepts.
    if (!sireKnown && !damKnown) continue;
    std::uint32_t parentNumber[2];
    const std::uint32_t parents[2] = {info.sire, info.dam};
    for (int p = 0; p < 2; ++p) {
      if (parents[p] != kNoAnimal) {
        // A parent not yet numbered joins the end of the list, so its own parents are traced when
        // the loop reaches it; one already numbered keeps its number.
        if (ped.numberOf[parents[p]] == 0) addReal(parents[p]);
        parentNumber[p] = ped.numberOf[parents[p]];
      } else {
        ped.source.push_back(kNoAnimal);
        ped.sire.push_back(0);
        ped.dam.push_back(0);
        parentNumber[p] = static_cast<std::uint32_t>(ped.source.size());
        // childNumber is k + 1, the child's program number. For example, record animal 1 with a
        // known unnumbered sire and no dam: the sire gets the next number and the phantom dam the
        // one after.
        ped.phantoms.push_back({parentNumber[p], static_cast<std::uint32_t>(k + 1), p == 0});
      }
    }
    // Index k stays valid after the appends above, and the parent numbers are known only now.
    ped.sire[k] = parentNumber[0];
    ped.dam[k] = parentNumber[1];
  }

  for (std::size_t i = 0; i < animals.info.size(); ++i) {
    const AnimalInfo& info = animals.info[i];
    bool inPedigreeFile = info.pedigreeLine != 0 || info.asSireLine != 0 || info.asDamLine != 0;
    // Counts animals from the pedigree file, as listed animal or as parent, that no record animal
    // leads to.
    if (inPedigreeFile && ped.numberOf[i] == 0) ++ped.droppedUnrelated;
  }
  return ped;
}

void CheckCycles(const AnimalRegister& animals, const NumberedPedigree& ped, const std::string& pedigreePath,
                 Diagnostics& diag) {
  std::vector<std::uint32_t> sire(animals.info.size()), dam(animals.info.size());
  for (std::size_t i = 0; i < animals.info.size(); ++i) {
    sire[i] = animals.info[i].sire;
    dam[i] = animals.info[i].dam;
  }
  // The parent links come from the whole register, but the search uses the numbered animals'
  // sources.
  const auto loops = FindAncestorLoops(sire, dam, kNoAnimal, ped.source, SIZE_MAX);
  for (const std::vector<std::uint32_t>& loopAnimals : loops) {
    // The loop's last animal is the one reported, with its own pedigree line.
    const std::uint32_t parent = loopAnimals.back();
    std::string loop;
    for (std::size_t k = 0; k + 1 < loopAnimals.size(); ++k) loop += std::string(animals.ids[loopAnimals[k]]) + " -> ";
    loop += std::string(animals.ids[parent]);
    AddError(diag, "cycle",
             FileLine(pedigreePath, animals.info[parent].pedigreeLine) + "animal " + ShortValue(animals.ids[parent]) +
                 " is its own ancestor (offspring -> parent: " + loop + ")");
  }
}

std::string PhantomId(const AnimalRegister& animals, const NumberedPedigree& pedigree, const PhantomParent& phantom) {
  // childNumber is a 1-based program number, so source is read at childNumber - 1.
  std::uint32_t childSource = pedigree.source[phantom.childNumber - 1];
  return std::string(phantom.isSire ? "phantom_sire_of_" : "phantom_dam_of_") + std::string(animals.ids[childSource]);
}

}  // namespace prep
