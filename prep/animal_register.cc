/*
 * Maps identifiers to indexes in order of first sight, giving each new one default AnimalInfo.
 * Lookups take a string_view through the transparent hash, without building a string.
 */
#include "animal_register.h"

namespace prep {

std::uint32_t RegisterAnimal(AnimalRegister& animals, std::string_view id) {
  auto found = animals.indexOf.find(id);
  if (found != animals.indexOf.end()) return found->second;
  auto index = static_cast<std::uint32_t>(animals.ids.size());
  auto inserted = animals.indexOf.emplace(std::string(id), index).first;
  // `ids` views the map's own key, which stays in place when the map rehashes.
  animals.ids.push_back(inserted->first);
  animals.info.emplace_back();
  return index;
}

std::uint32_t FindAnimal(const AnimalRegister& animals, std::string_view id) {
  auto found = animals.indexOf.find(id);
  return found == animals.indexOf.end() ? kNoAnimal : found->second;
}

}  // namespace prep
