#include "animal_register.h"

namespace prep {

std::uint32_t register_animal(AnimalRegister& animals, std::string_view id) {
  auto found = animals.index_of.find(id);
  if (found != animals.index_of.end()) return found->second;
  auto index = static_cast<std::uint32_t>(animals.ids.size());
  auto inserted = animals.index_of.emplace(std::string(id), index).first;
  animals.ids.push_back(inserted->first);
  animals.info.emplace_back();
  return index;
}

std::uint32_t find_animal(const AnimalRegister& animals, std::string_view id) {
  auto found = animals.index_of.find(id);
  return found == animals.index_of.end() ? kNoAnimal : found->second;
}

}  // namespace prep
