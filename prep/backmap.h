// Puts the program's breeding values back under the breeder's identifiers:
// reads Solutions.txt and animal_map.csv, writes one CSV row per real animal
// (phantom parents left out), best breeding value first, and the levels of
// the random effects by the names of level_map.csv. The Solutions files
// of the other chains of a run (repgibbs --chains) beside Solutions.txt are
// pooled with it (formats/pooled_solutions.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "formats/chain_files.h"
#include "formats/preparation_maps.h"

namespace prep {

// Beside the breeding values, the levels of the random effects of a run
// with repgibbs --random-effect, under the breeder's level names.
inline constexpr const char* kRandomLevelsFileName = "random_effect_levels.csv";

struct BackmapSettings {
  std::string solutionsPath = ChainFileName(kSolutionsStem, 1);
  std::string animalMapPath = kAnimalMapFileName;
  std::string outPath = "breeding_values.csv";
  bool recordedOnly = false;  // leave out ancestors without records
  // Refuse solutions whose run (run.json beside them) did not read the
  // inputs of the preparation whose map is used (prep_fingerprint.txt
  // beside animal_map.csv).
  bool checkFingerprint = true;
};

struct BackmapResult {
  std::vector<std::string> chainFiles;  // the Solutions files pooled (one: no pooling)
  std::size_t animalsWritten = 0;
  std::size_t phantomsLeftOut = 0;
  std::size_t withPermanentEffect = 0;
  std::size_t randomLevelsWritten = 0;  // rows of kRandomLevelsFileName (0: none written)
};

// Throws UserError naming the file and line on any inconsistency, and,
// unless told not to, when the solutions do not belong to the preparation
// of the map (naming both fingerprints) or that cannot be told; the output
// is written completely or not at all.
BackmapResult BackmapBreedingValues(const BackmapSettings& settings);

}  // namespace prep
