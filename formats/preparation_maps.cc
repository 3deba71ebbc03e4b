/*
 * Reads the level and animal maps of a preparation back from CSV and ties them to a run. ReadTable
 * finds the named header columns and gives each record's fields in that order, with its line
 * number. Whole and AnimalNumber check number fields. ReadLevelMap, ReadAnimalIds and
 * ReadAnimalMap build vectors indexed by program number - 1. ReadPreparationNames reads the maps
 * only after the preparation's fingerprint matches the hashes in the run record.
 */
#include "formats/preparation_maps.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "formats/csv_fields.h"
#include "formats/preparation_fingerprint.h"
#include "formats/run_record_reader.h"
#include "io/file_error.h"
#include "io/strict_number.h"

namespace {

std::string ReadWhole(const std::string& path) {
  // Binary mode so the bytes reach the CSV parser without line-end translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError(CannotOpen(path));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The records of a CSV file with a header naming `columns`: per record, the
// fields of those columns in that order, and its line.
struct Table {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::size_t> lines;
};

// Row fields follow the order of `columns`, not the file's. Other columns are ignored, and a
// repeated header name resolves to its first occurrence.
Table ReadTable(const std::string& path, const std::vector<std::string>& columns) {
  const std::vector<CsvRecord> records = ParseCsvRecords(ReadWhole(path));
  if (records.empty()) throw UserError(path + ": empty file, expected a header line");
  std::vector<std::size_t> at;
  for (const std::string& name : columns) {
    const auto& header = records.front().fields;
    const auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end()) throw UserError(FileLine(path, 1) + "header has no column \"" + name + "\"");
    at.push_back(std::size_t(found - header.begin()));
  }
  Table table;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    // A blank line parses as a single empty field and is skipped.
    if (record.fields.size() == 1 && record.fields.front().empty()) continue;  // a blank line
    std::vector<std::string> row;
    for (std::size_t c = 0; c < at.size(); ++c) {
      // A short record is refused only when it lacks a column that was asked for.
      if (at[c] >= record.fields.size())
        throw UserError(FileLine(path, std::int64_t(record.line)) + "expected a field \"" + columns[c] +
                        "\", the line has " + std::to_string(record.fields.size()) + " fields");
      row.push_back(record.fields[at[c]]);
    }
    table.rows.push_back(std::move(row));
    table.lines.push_back(record.line);
  }
  return table;
}

std::int64_t Whole(const std::string& text, const std::string& path, std::size_t line, const char* field) {
  std::int64_t value = 0;
  // Zero, negatives and any text that is not a plain number are refused.
  if (ReadNumberText(text, value) != NumberText::kNumber || value < 1)
    throw UserError(FileLine(path, std::int64_t(line)) + "field " + field + ": expected a whole number >= 1, found \"" +
                    text + "\"");
  return value;
}

// An animal's program number: a table of that many entries must be held.
std::int64_t AnimalNumber(const std::string& text, const std::string& path, std::size_t line) {
  const std::int64_t number = Whole(text, path, line, "number");
  // The cap keeps number - 1 a valid index within 32-bit program numbers.
  if (number > kLargestAnimalNumber)
    throw UserError(FileLine(path, std::int64_t(line)) + "field number: expected a whole number from 1 to " +
                    std::to_string(kLargestAnimalNumber) + ", found \"" + text + "\"");
  return number;
}

}  // namespace

std::vector<MappedLevel> ReadLevelMap(const std::string& path) {
  const Table table = ReadTable(path, {"effect", "column", "level", "code"});
  std::vector<MappedLevel> levels;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const auto& row = table.rows[r];
    levels.push_back(
        {Whole(row[0], path, table.lines[r], "effect"), Whole(row[2], path, table.lines[r], "level"), row[1], row[3]});
  }
  return levels;
}

std::vector<std::string> ReadAnimalIds(const std::string& path) {
  const Table table = ReadTable(path, {"number", "id"});
  std::vector<std::string> ids;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::int64_t number = AnimalNumber(table.rows[r][0], path, table.lines[r]);
    // The vector grows to the largest number seen, and gaps stay empty names. For example, numbers
    // 3 then 1 give size 3 with entry 1 empty. A repeated number keeps the later id.
    if (std::size_t(number) > ids.size()) ids.resize(std::size_t(number));
    ids[std::size_t(number - 1)] = table.rows[r][1];
  }
  return ids;
}

std::vector<MappedAnimal> ReadAnimalMap(const std::string& path) {
  const Table table = ReadTable(path, {"number", "id", "kind"});
  // With every number listed once, none exceeds the number of rows; a larger
  // one means a number is missing, told below, and is not held.
  std::vector<MappedAnimal> map(table.rows.size());
  std::vector<bool> seen(table.rows.size());
  std::size_t animals = 0;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& row = table.rows[r];
    const std::string where = FileLine(path, std::int64_t(table.lines[r]));
    const std::int64_t number = AnimalNumber(row[0], path, table.lines[r]);
    MappedAnimal animal;
    animal.id = row[1];
    if (row[2] == "recorded")
      animal.kind = MappedAnimalKind::kRecorded;
    else if (row[2] == "ancestor")
      animal.kind = MappedAnimalKind::kAncestor;
    else if (row[2] == "phantom")
      animal.kind = MappedAnimalKind::kPhantom;
    else
      throw UserError(where + "kind must be recorded, ancestor or phantom, found \"" + row[2] + "\"");
    const std::size_t index = std::size_t(number - 1);
    // `animals` tracks the largest number even past the map, so the check below reports the gap.
    // For example, 3 rows numbered 1, 2 and 5 stop at "animal number 3 is missing" before k
    // reaches past `seen`.
    animals = std::max(animals, index + 1);
    if (index >= map.size()) continue;
    if (seen[index]) throw UserError(where + "animal number " + std::to_string(number) + " listed twice");
    seen[index] = true;
    map[index] = std::move(animal);
  }
  for (std::size_t k = 0; k < animals; ++k)
    if (!seen[k]) throw UserError(path + ": animal number " + std::to_string(k + 1) + " is missing");
  map.resize(animals);
  return map;
}

PreparationNames ReadPreparationNames(const std::string& folder, const std::string& runRecord, std::string* why) {
  namespace fs = std::filesystem;
  const fs::path dir(folder.empty() ? "." : folder);
  const fs::path levels = dir / kLevelMapFileName, animals = dir / kAnimalMapFileName;
  const fs::path fingerprintFile = dir / kFingerprintFileName;
  std::error_code ignored;
  // With neither map present the result is empty and `*why` is left unset.
  if (!fs::exists(levels, ignored) && !fs::exists(animals, ignored)) return {};
  std::optional<PreparationFingerprint> fingerprint;
  // A fingerprint file that does not parse or fails its own check is treated like a missing one.
  if (fs::exists(fingerprintFile, ignored)) fingerprint = FingerprintIfValid(ReadWhole(fingerprintFile.string()));
  if (!fingerprint) {
    *why = fingerprintFile.string() + " is missing or unreadable, so the maps beside it cannot be tied to the run";
    return {};
  }
  const std::optional<RunRecordInputs> run = ReadRunRecordIfAny(runRecord);
  // The run record must name both input hashes to be compared.
  if (!run || run->dataSha256.empty() || run->pedigreeSha256.empty()) {
    *why = "no run record (" + runRecord + ") that names the run's inputs, so the maps cannot be tied to the run";
    return {};
  }
  // The fingerprint is recomputed from the run's hashes, so a match means the same data and
  // pedigree hashes as the preparation.
  if (FingerprintOfInputs(run->dataSha256, run->pedigreeSha256) != fingerprint->fingerprint) {
    *why = "the maps in " + dir.string() + " belong to another preparation (" + fingerprintFile.string() +
           " does not match the inputs " + runRecord + " names)";
    return {};
  }
  PreparationNames names;
  names.folder = dir.string();
  // Either map may be absent; only the ones present are read.
  if (fs::exists(levels, ignored)) names.levels = ReadLevelMap(levels.string());
  if (fs::exists(animals, ignored)) names.animals = ReadAnimalIds(animals.string());
  return names;
}
