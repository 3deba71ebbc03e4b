/*
 * Writes one CSV field, quoting it only when a comma, quote, line break or space at either end
 * would otherwise change how it reads back.
 */
#include "csv_text.h"

namespace prep {

void append_csv_field(std::string& out, std::string_view field) {
  bool needs_quotes = field.find_first_of(",\"\n\r") != std::string_view::npos ||
                      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!needs_quotes) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    // An inner quote is doubled inside the quotes: a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace prep
