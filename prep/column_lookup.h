// Finding a column of a table from the breeder's reference to it: the header
// name first, then a position counted from 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace prep {

// Throws UserError naming the file, the role (e.g. "fixed effect") and the
// header found when the column does not exist, and the two positions when
// two columns carry the name (duplicates among other columns do not matter).
// `givenAt` ("model.txt:9: ") is put before the message: the line that
// names the column is the one to change.
std::size_t FindColumn(const std::vector<std::string>& header, const std::string& reference, const std::string& file,
                       const std::string& role, const std::string& givenAt = "");

}  // namespace prep
