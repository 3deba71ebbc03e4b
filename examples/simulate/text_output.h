#pragma once
// Fast buffered text output for large generated files, written to a
// temporary name and moved into place only once complete.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "formats/atomic_file.h"

namespace simulate {

// A file being written under a temporary name beside "<dir>/<name>" (see
// formats/atomic_file.h). Commit() renames it to its final name; destroying
// an uncommitted file deletes the temporary file, so a failed run never
// leaves a half-written file behind under the final name.
struct PendingFile {
  StagedFile staged;
  std::string buffer;

  PendingFile(const std::filesystem::path& dir, const std::string& name);
};

// Flushes, closes and checks for write errors; throws UserError naming the
// file.
void FinishWriting(PendingFile& file);

// Renames the finished file to its final name. Throws on failure.
void Commit(PendingFile& file);

void AppendText(PendingFile& file, std::string_view text);
void AppendChar(PendingFile& file, char c);
void AppendWhole(PendingFile& file, std::int64_t value);
// Fixed notation with the given number of decimals; values that round to
// zero are written without a minus sign.
void AppendFixed(PendingFile& file, double value, int decimals);
// Shortest text that reads back as exactly the same double.
void AppendExact(PendingFile& file, double value);

// Rounds to the given number of decimals, the way the value will be written.
double RoundToDecimals(double value, int decimals);

}  // namespace simulate
