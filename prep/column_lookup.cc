/*
 * Resolves the breeder's reference to a column of a table's header: an exact header name first,
 * then a whole number counted from 1. Every failure is a UserError that begins with `givenAt` and
 * the file name.
 */
#include "column_lookup.h"

#include "io/user_error.h"
#include "text_fields.h"

namespace prep {

std::size_t FindColumn(const std::vector<std::string>& header, const std::string& reference, const std::string& file,
                       const std::string& role, const std::string& givenAt) {
  // A name match wins over a position, so a header column literally named "3" is taken by name
  // even if another column is the third.
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] != reference) continue;
    // Taking the first of two columns of one name would be a silent guess.
    for (std::size_t j = i + 1; j < header.size(); ++j)
      if (header[j] == reference)
        throw UserError(givenAt + file + ": the header line has two columns named \"" + reference + "\" (columns " +
                        std::to_string(i + 1) + " and " + std::to_string(j + 1) + "), used as the " + role +
                        "; rename one of them");
    return i;
  }
  // Only a whole number of at least 1 counts as a position; "0" or text falls through to the "no
  // column" error. With an empty header any position is taken unchecked, e.g. "5" gives index 4.
  if (auto position = ParseWhole(reference); position && *position >= 1) {
    if (static_cast<std::size_t>(*position) <= header.size() || header.empty())
      return static_cast<std::size_t>(*position - 1);
    throw UserError(givenAt + file + ": " + role + " column " + reference + " is past the last column (" +
                    std::to_string(header.size()) + " columns)");
  }
  // Lists the header names joined by ", " for the error; an empty header gives an empty list.
  std::string names;
  for (const auto& name : header) names += (names.empty() ? "" : ", ") + name;
  throw UserError(givenAt + file + ": no column \"" + reference + "\" for the " + role +
                  " in the header line (columns: " + names + ")");
}

}  // namespace prep
