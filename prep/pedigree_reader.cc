/*
 * Reads the pedigree table into the animal register. It takes the separator, the header and the
 * column places from the first non-blank line, then reads each later line into an animal with sire
 * and dam, counting and reporting bad lines and repeated animals in the summary. Parents are
 * registered as they appear, even when never listed as animals themselves. CheckParentRoles is a
 * separate pass over the whole register once reading is done, using the role lines recorded here.
 */
#include "pedigree_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "column_lookup.h"
#include "io/file_error.h"
#include "io/short_value.h"
#include "io/user_error.h"

namespace prep {

namespace {

// Keeps only letters and digits, lowercased, so "Sire_ID" and "sire id" both become "sireid".
std::string NormalizedColumnName(std::string_view field) {
  std::string out;
  for (char c : field)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

template <std::size_t N>
bool IsOneOf(std::string_view field, const std::array<std::string_view, N>& names) {
  const std::string word = NormalizedColumnName(field);
  return std::find(names.begin(), names.end(), word) != names.end();
}

constexpr std::array<std::string_view, 8> kSireNames = {"sire", "father", "sireid", "sirecode",
                                                        "pere", "vater",  "padre",  "parent1"};
constexpr std::array<std::string_view, 8> kDamNames = {"dam",  "mother", "damid", "damcode",
                                                       "mere", "mutter", "madre", "parent2"};
constexpr std::array<std::string_view, 10> kAnimalNames = {"animal",     "id",  "animalid", "tier",  "tierid",
                                                           "individual", "cow", "calf",     "ident", "code"};

bool IsParentColumnName(std::string_view field) { return IsOneOf(field, kSireNames) || IsOneOf(field, kDamNames); }

// Animal, sire and dam columns named in a header line: the sire and dam by
// their names, the animal by its name, or else the one column left of three,
// or else the first column. Nothing when the parents are not named.
std::optional<std::array<std::size_t, 3>> ColumnsNamedInHeader(const std::vector<std::string>& header,
                                                               const std::string& path) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::array<std::size_t, 3> column{kNone, kNone, kNone};
  for (std::size_t i = 0; i < header.size(); ++i) {
    // The else-if chain lets one cell take at most one role, sire names first; only the first cell
    // matching each role counts.
    if (column[1] == kNone && IsOneOf(header[i], kSireNames))
      column[1] = i;
    else if (column[2] == kNone && IsOneOf(header[i], kDamNames))
      column[2] = i;
    else if (column[0] == kNone && IsOneOf(header[i], kAnimalNames))
      column[0] = i;
  }
  if (column[1] == kNone || column[2] == kNone) return std::nullopt;
  // Three column indices sum to 0+1+2 = 3, so the animal is the one left over: sire at 0 and dam
  // at 2 give animal 1.
  if (column[0] == kNone && header.size() == 3) column[0] = 3 - column[1] - column[2];
  // Otherwise the first column is the animal, but only when neither parent stands there.
  if (column[0] == kNone && column[1] != 0 && column[2] != 0) column[0] = 0;
  if (column[0] == kNone)
    throw UserError(path +
                    ": the header line names the sire and dam columns but no animal column (animal, id, "
                    "tier, ...): name it in pedigree_columns (animal sire dam)");
  return column;
}

}  // namespace

bool LooksLikePedigreeHeader(std::string_view sireField, std::string_view damField) {
  return IsParentColumnName(sireField) || IsParentColumnName(damField);
}

namespace {

std::string DescribeParents(const AnimalRegister& animals, const AnimalInfo& info) {
  auto name = [&](std::uint32_t index) {
    return index == kNoAnimal ? std::string("unknown") : std::string(animals.ids[index]);
  };
  return "sire " + name(info.sire) + ", dam " + name(info.dam);
}

}  // namespace

PedigreeReadSummary ReadPedigree(const TextFile& file, const PrepSettings& settings, AnimalRegister& animals,
                                 Diagnostics& diag) {
  PedigreeReadSummary summary;
  LineCursor cursor = StartLines(file.content);
  std::string_view line;
  LineFields fields;

  // Find the first non-blank line: it fixes the separator and maybe the header.
  LineCursor probe = cursor;
  std::string_view firstLine;
  // Blank lines are skipped; in a file of blank lines firstLine stays empty.
  while (NextLine(probe, firstLine) && IsBlankLine(firstLine)) {}
  summary.separator =
      settings.pedigreeSeparator == Separator::kAutomatic ? DetectSeparator(firstLine) : settings.pedigreeSeparator;
  SplitLine(firstLine, summary.separator, fields);
  std::vector<std::string> firstFields(fields.fields.begin(), fields.fields.end());

  bool columnsByName = false;
  // A column given by something other than a whole number is a name, which needs a header to look
  // up.
  for (const auto& column : settings.pedigreeColumns)
    if (!ParseWhole(column)) columnsByName = true;
  // By default the animal, sire and dam are the first three columns.
  std::array<std::size_t, 3> column{0, 1, 2};
  switch (settings.pedigreeHeader) {
    case HeaderMode::kPresent:
      summary.headerLine = true;
      break;
    case HeaderMode::kAbsent:
      summary.headerLine = false;
      break;
    case HeaderMode::kAutomatic:
      // A parent column's name anywhere: the columns may come in any order.
      summary.headerLine = columnsByName || (firstFields.size() >= 3 &&
                                             std::any_of(firstFields.begin(), firstFields.end(),
                                                         [](const std::string& f) { return IsParentColumnName(f); }));
      break;
  }
  if (columnsByName && !summary.headerLine)
    throw UserError(file.path + ": pedigree_columns names columns but pedigree_header is no");
  if (!settings.pedigreeColumns.empty()) {
    static const char* roles[3] = {"pedigree animal", "sire", "dam"};
    // Without a header the columns are positions: a delimited table has as
    // many columns as its first line has fields (blank-separated lines may
    // leave out trailing unknown parents, so they give no column count).
    std::vector<std::string> header;
    // FindColumn gets header names, or empty names as wide as the first line for a delimited
    // table, or no names at all for blank-separated lines.
    if (summary.headerLine)
      header = firstFields;
    else if (summary.separator != Separator::kWhitespace)
      header.assign(firstFields.size(), std::string());
    for (int k = 0; k < 3; ++k)
      column[k] =
          FindColumn(header, settings.pedigreeColumns[k], file.path, roles[k], GivenAt(settings, "pedigree_columns"));
  } else if (summary.headerLine) {
    // A header that names no parents leaves the columns at 0, 1, 2.
    if (auto named = ColumnsNamedInHeader(firstFields, file.path)) column = *named;
  }
  summary.columns = column;
  // The highest column index plus one is the fewest fields a full line has, e.g. columns {2, 0, 1}
  // need 3.
  const std::size_t needed = *std::max_element(column.begin(), column.end()) + 1;

  // Room for every animal and a parent or two per line, so that the table
  // never rehashes while a million-animal pedigree is read.
  const auto lineEstimate = static_cast<std::size_t>(std::count(file.content.begin(), file.content.end(), '\n'));
  // The reserve is the line count plus a quarter, for parents that are not listed as animals.
  animals.indexOf.reserve(animals.indexOf.size() + lineEstimate + lineEstimate / 4);
  animals.ids.reserve(animals.ids.size() + lineEstimate + lineEstimate / 4);
  animals.info.reserve(animals.info.size() + lineEstimate + lineEstimate / 4);

  // The header is the first non-blank line, the one inspected above, and is skipped once.
  bool headerPending = summary.headerLine;
  while (NextLine(cursor, line)) {
    if (IsBlankLine(line)) continue;
    if (headerPending) {
      headerPending = false;
      continue;
    }
    const auto lineNumber = static_cast<std::uint32_t>(cursor.lineNumber);
    const std::string where = FileLine(file.path, lineNumber);
    SplitLine(line, summary.separator, fields);
    // A quote left open by the line's end is reported, and the rest of the quoted cell is skipped
    // before reading goes on.
    if (fields.unclosedQuote) {
      AddError(diag, "line break in a cell", where + LineBreakInCellMessage());
      SkipRestOfQuotedCell(cursor);
      continue;
    }
    // Blank-separated lines may leave out trailing unknown parents.
    if (fields.fields.size() < needed &&
        !(summary.separator == Separator::kWhitespace && fields.fields.size() > column[0])) {
      AddError(diag, "pedigree line",
               where + "expected " + std::to_string(needed) + " fields (animal, sire, dam), found " +
                   std::to_string(fields.fields.size()));
      continue;
    }
    auto field = [&](std::size_t k) {
      return column[k] < fields.fields.size() ? TrimBlanks(fields.fields[column[k]]) : std::string_view{};
    };
    // Lines dropped below for a missing animal are counted here too.
    ++summary.linesRead;
    std::string_view id = field(0);
    // An animal field that reads as an unknown-parent code leaves the line with no animal, so it
    // is dropped.
    if (settings.unknownParent.Contains(id)) {
      ++summary.linesWithoutAnimal;
      DropRecord(diag, "pedigree line without animal",
                 {file.path, lineNumber, "", "no animal identifier (\"" + ShortValue(id) + "\")"});
      continue;
    }
    std::uint32_t parents[2] = {kNoAnimal, kNoAnimal};
    // Each known parent is registered, and the first line naming it as sire or as dam is kept for
    // CheckParentRoles.
    for (int k = 0; k < 2; ++k) {
      std::string_view parent = field(k + 1);
      if (settings.unknownParent.Contains(parent)) continue;
      std::uint32_t p = RegisterAnimal(animals, parent);
      parents[k] = p;
      std::uint32_t& roleLine = k == 0 ? animals.info[p].asSireLine : animals.info[p].asDamLine;
      if (roleLine == 0) roleLine = lineNumber;
    }
    // The animal is looked up after its parents, and info is taken only then, since registering
    // may grow animals.info.
    std::uint32_t self = RegisterAnimal(animals, id);
    AnimalInfo& info = animals.info[self];
    // A nonzero pedigreeLine means the animal was listed before; the first listing is kept, with a
    // warning for the same parents and an error for different ones.
    if (info.pedigreeLine != 0) {
      if (info.sire == parents[0] && info.dam == parents[1]) {
        ++summary.identicalDuplicates;
        AddWarning(diag, "duplicate",
                   where + "animal " + ShortValue(id) + " listed again with the same parents (first at line " +
                       std::to_string(info.pedigreeLine) + "), one kept");
      } else {
        // A copy carries the new parents into the message without changing the stored ones.
        AnimalInfo other = info;
        other.sire = parents[0];
        other.dam = parents[1];
        AddError(diag, "conflicting duplicate",
                 where + "animal " + ShortValue(id) + " listed again with different parents (" +
                     DescribeParents(animals, other) + "; line " + std::to_string(info.pedigreeLine) + " has " +
                     DescribeParents(animals, info) + ")");
      }
      continue;
    }
    info.pedigreeLine = lineNumber;
    info.sire = parents[0];
    info.dam = parents[1];
    // Counts lines where exactly one parent is known; these later get phantom partners.
    if ((parents[0] == kNoAnimal) != (parents[1] == kNoAnimal)) ++summary.oneParentKnown;
  }
  // Without a pedigree every animal would silently become a founder.
  if (summary.linesRead == 0)
    throw UserError(file.path + ": the pedigree table lists no animal" +
                    (summary.headerLine ? " (only a header line)" : "") +
                    ": give the animals with their sires and dams (0 for unknown)");
  return summary;
}

// Each register animal with both a sire line and a dam line gets an error naming both lines.
void CheckParentRoles(const AnimalRegister& animals, const std::string& pedigreePath, Diagnostics& diag) {
  for (std::size_t i = 0; i < animals.info.size(); ++i) {
    const AnimalInfo& info = animals.info[i];
    if (info.asSireLine != 0 && info.asDamLine != 0)
      AddError(diag, "sire and dam",
               pedigreePath + ": animal " + std::string(animals.ids[i]) + " is a sire (line " +
                   std::to_string(info.asSireLine) + ") and a dam (line " + std::to_string(info.asDamLine) + ")");
  }
}

}  // namespace prep
