#pragma once
// Fields of the CSV files the programs write (repgibbs-prep's maps and
// breeding values, repgibbs-summary's tables), quoted only when needed, so
// that any identifier or text survives a round trip through R, pandas or a
// spreadsheet.
#include <string>
#include <string_view>

// Appends `field`, in double quotes (a quote inside doubled) when it holds a
// comma, a quote, a line break or blanks at either end.
void AppendCsvField(std::string& out, std::string_view field);
