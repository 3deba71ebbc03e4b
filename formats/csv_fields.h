#pragma once
// Fields of the CSV files the programs write (repgibbs-prep's maps and
// breeding values, repgibbs-summary's tables), quoted only when needed, so
// that any identifier or text survives a round trip through R, pandas or a
// spreadsheet.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Appends `field`, in double quotes (a quote inside doubled) when it holds a
// comma, a quote, a line break or blanks at either end.
void AppendCsvField(std::string& out, std::string_view field);

// The fields of one record of a CSV text and the line it starts on. A
// field in double quotes may hold commas, doubled quotes and line breaks.
struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;
};
std::vector<CsvRecord> ParseCsvRecords(std::string_view text);
