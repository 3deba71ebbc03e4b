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

enum class MappedAnimalKind { kRecorded, kAncestor, kPhantom };
struct MappedAnimal {
  std::string id;
  MappedAnimalKind kind = MappedAnimalKind::kRecorded;
};

// Program numbers are 32-bit: a larger number in a map is a damaged map.
inline constexpr std::int64_t kLargestAnimalNumber = 2147483647;

// Throw UserError naming the file, line and field.
std::vector<MappedLevel> ReadLevelMap(const std::string& path);
// The breeder's identifier of each animal, by program number - 1 (for a
// report's names: a number missing from the map is an empty name).
std::vector<std::string> ReadAnimalIds(const std::string& path);
// Every animal of the map with its kind, by program number - 1, for a table
// that must hold them all: also refuses a kind other than recorded, ancestor
// or phantom, a number listed twice and a number missing.
std::vector<MappedAnimal> ReadAnimalMap(const std::string& path);

// The maps of the preparation in `folder` when its prep_fingerprint.txt
// matches the inputs the run record `runRecord` read; empty otherwise, with
// the reason in `*why` when the maps are there but do not belong to the run.
struct PreparationNames {
  std::vector<MappedLevel> levels;
  std::vector<std::string> animals;
  std::string folder;
};
PreparationNames ReadPreparationNames(const std::string& folder, const std::string& runRecord, std::string* why);
