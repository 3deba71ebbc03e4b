// Parents named in the pedigree that are never listed as animals of their
// own. A code for "unknown parent" that the settings do not know
// (DE0000000000, -, UNBEKANNT) is read as an identifier and silently becomes
// the common parent of every animal it stands beside; such parents are
// warned about by name with their offspring count.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "animal_register.h"
#include "diagnostics.h"

namespace prep {

// An identifier that reads like a code rather than an animal: no letter or
// digit at all ("-", "?"), digits that are all zeros ("0000",
// "DE0000000000"), or letters only ("UNBEKANNT", "unknown").
bool LooksLikeUnknownParentCode(std::string_view id);

// Warns about each unlisted parent with more than `offspringLimit`
// offspring or with an identifier that looks like a code.
void WarnUnlistedParents(const AnimalRegister& animals, std::size_t offspringLimit, const std::string& pedigreePath,
                         Diagnostics& diag);

}  // namespace prep
