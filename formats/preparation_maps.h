#pragma once
// Reading back the maps repgibbs-prep writes beside the inputs it prepares:
//   level_map.csv   effect,column,level,code,label,records
//   animal_map.csv  number,id,kind,records
// so that a report can name a level and an animal as the breeder wrote
// them ("herd: Hof Müller", "DE0123456789") instead of by program number.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kLevelMapFileName = "level_map.csv";
inline constexpr const char* kAnimalMapFileName = "animal_map.csv";

struct MappedLevel {
  std::int64_t effect = 0, level = 0;
  std::string column;  // the data column of the effect, e.g. "herd"
  std::string code;    // the level as written in it, e.g. "Hof Müller"
};

// Throw UserError naming the file, line and field.
std::vector<MappedLevel> ReadLevelMap(const std::string& path);
// The breeder's identifier of each animal, by program number - 1.
std::vector<std::string> ReadAnimalIds(const std::string& path);

// The maps of the preparation in `folder` when its prep_fingerprint.txt
// matches the inputs the run record `runRecord` read; empty otherwise, with
// the reason in `*why` when the maps are there but do not belong to the run.
struct PreparationNames {
  std::vector<MappedLevel> levels;
  std::vector<std::string> animals;
  std::string folder;
};
PreparationNames ReadPreparationNames(const std::string& folder, const std::string& runRecord, std::string* why);
