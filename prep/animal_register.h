// Every identifier met in the pedigree or the data, with what is known of
// it: its parents, where it was listed, whether it has records. Indexes are
// internal (order of first sight) and unrelated to the program's numbering.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace prep {

inline constexpr std::uint32_t kNoAnimal = 0xFFFFFFFFu;

struct AnimalInfo {
  std::uint32_t sire = kNoAnimal;
  std::uint32_t dam = kNoAnimal;
  std::uint32_t pedigreeLine = 0;   // line listing it as an animal; 0 = never
  std::uint32_t asSireLine = 0;     // first line naming it as a sire
  std::uint32_t asDamLine = 0;      // first line naming it as a dam
  std::uint32_t firstDataLine = 0;  // first kept record; 0 = no record
  std::uint32_t recordCount = 0;
};

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct AnimalRegister {
  std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>> indexOf;
  std::vector<std::string_view> ids;  // views of the map's keys (stable)
  std::vector<AnimalInfo> info;
};

// Index of `id`, registering it when new.
std::uint32_t RegisterAnimal(AnimalRegister& animals, std::string_view id);
// Index of `id`, or kNoAnimal.
std::uint32_t FindAnimal(const AnimalRegister& animals, std::string_view id);

}  // namespace prep
