// Writing fields of the CSV files this tool produces (maps, breeding values),
// quoted only when needed so that any identifier survives a round trip.
#pragma once

#include <string>
#include <string_view>

namespace prep {

void AppendCsvField(std::string& out, std::string_view field);

}  // namespace prep
