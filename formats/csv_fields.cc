/*
 * Writes and reads CSV fields, quoting only where a field needs it. ParseCsvRecords walks the text
 * once, tracking whether it is inside quotes, so commas and line breaks inside quotes stay part of
 * the field.
 */
#include "formats/csv_fields.h"

void AppendCsvField(std::string& out, std::string_view field) {
  bool needsQuotes = field.find_first_of(",\"\n\r") != std::string_view::npos ||
                     (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!needsQuotes) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::vector<CsvRecord> ParseCsvRecords(std::string_view text) {
  std::vector<CsvRecord> records;
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    CsvRecord record;
    record.line = line;
    std::string field;
    bool quoted = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (quoted) {
        if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else if (c == '"') {
          quoted = false;
        } else {
          // Line breaks inside quotes still advance the count, so the next record's starting line
          // is right.
          if (c == '\n') ++line;
          field += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        record.fields.push_back(std::move(field));
        field.clear();
      } else if (c == '\n') {
        ++i;
        ++line;
        break;
      } else if (c != '\r') {
        field += c;
      }
    }
    // The last field is always pushed, so "a," gives two fields. A text ending in a line break
    // adds no empty final record, because the outer loop stops at the end of the text.
    record.fields.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}
