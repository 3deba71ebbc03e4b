// Puts the program's breeding values back under the breeder's identifiers:
// reads Solutions.txt and animal_map.csv, writes one CSV row per real animal
// (phantom parents left out), best breeding value first.
#pragma once

#include <cstddef>
#include <string>

namespace prep {

struct BackmapSettings {
  std::string solutions_path = "Solutions.txt";
  std::string animal_map_path = "animal_map.csv";
  std::string out_path = "breeding_values.csv";
  bool recorded_only = false;  // leave out ancestors without records
  // Refuse solutions whose run (run.json beside them) did not read the
  // inputs of the preparation whose map is used (prep_fingerprint.txt
  // beside animal_map.csv).
  bool check_fingerprint = true;
};

struct BackmapResult {
  std::size_t animals_written = 0;
  std::size_t phantoms_left_out = 0;
  std::size_t with_permanent_effect = 0;
};

// Throws PrepError naming the file and line on any inconsistency, and,
// unless told not to, when the solutions do not belong to the preparation
// of the map (naming both fingerprints) or that cannot be told; the output
// is written completely or not at all.
BackmapResult backmap_breeding_values(const BackmapSettings& settings);

}  // namespace prep
