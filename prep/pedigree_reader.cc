#include "pedigree_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "column_lookup.h"
#include "io/file_error.h"
#include "prep_error.h"

namespace prep {

namespace {

std::string normalized_column_name(std::string_view field) {
  std::string out;
  for (char c : field)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

template <std::size_t N>
bool is_one_of(std::string_view field, const std::array<std::string_view, N>& names) {
  const std::string word = normalized_column_name(field);
  return std::find(names.begin(), names.end(), word) != names.end();
}

constexpr std::array<std::string_view, 8> kSireNames = {"sire", "father", "sireid", "sirecode",
                                                         "pere", "vater", "padre", "parent1"};
constexpr std::array<std::string_view, 8> kDamNames = {"dam", "mother", "damid", "damcode",
                                                        "mere", "mutter", "madre", "parent2"};
constexpr std::array<std::string_view, 10> kAnimalNames = {"animal", "id", "animalid", "tier", "tierid",
                                                            "individual", "cow", "calf", "ident", "code"};

bool is_parent_column_name(std::string_view field) {
  return is_one_of(field, kSireNames) || is_one_of(field, kDamNames);
}

// Animal, sire and dam columns named in a header line: the sire and dam by
// their names, the animal by its name, or else the one column left of three,
// or else the first column. Nothing when the parents are not named.
std::optional<std::array<std::size_t, 3>> columns_named_in_header(const std::vector<std::string>& header,
                                                                  const std::string& path) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::array<std::size_t, 3> column{none, none, none};
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (column[1] == none && is_one_of(header[i], kSireNames)) column[1] = i;
    else if (column[2] == none && is_one_of(header[i], kDamNames)) column[2] = i;
    else if (column[0] == none && is_one_of(header[i], kAnimalNames)) column[0] = i;
  }
  if (column[1] == none || column[2] == none) return std::nullopt;
  if (column[0] == none && header.size() == 3) column[0] = 3 - column[1] - column[2];
  if (column[0] == none && column[1] != 0 && column[2] != 0) column[0] = 0;
  if (column[0] == none)
    throw PrepError(path + ": the header line names the sire and dam columns but no animal column (animal, id, "
                           "tier, ...): name it in pedigree_columns (animal sire dam)");
  return column;
}

}  // namespace

bool looks_like_pedigree_header(std::string_view sire_field, std::string_view dam_field) {
  return is_parent_column_name(sire_field) || is_parent_column_name(dam_field);
}

namespace {

std::string describe_parents(const AnimalRegister& animals, const AnimalInfo& info) {
  auto name = [&](std::uint32_t index) {
    return index == kNoAnimal ? std::string("unknown") : std::string(animals.ids[index]);
  };
  return "sire " + name(info.sire) + ", dam " + name(info.dam);
}

}  // namespace

PedigreeReadSummary read_pedigree(const TextFile& file, const PrepSettings& settings,
                                  AnimalRegister& animals, Diagnostics& diag) {
  PedigreeReadSummary summary;
  LineCursor cursor = start_lines(file.content);
  std::string_view line;
  LineFields fields;

  // Find the first non-blank line: it fixes the separator and maybe the header.
  LineCursor probe = cursor;
  std::string_view first_line;
  while (next_line(probe, first_line) && is_blank_line(first_line)) {}
  summary.separator = settings.pedigree_separator == Separator::automatic
                          ? detect_separator(first_line)
                          : settings.pedigree_separator;
  split_line(first_line, summary.separator, fields);
  std::vector<std::string> first_fields(fields.fields.begin(), fields.fields.end());

  bool columns_by_name = false;
  for (const auto& column : settings.pedigree_columns)
    if (!parse_whole(column)) columns_by_name = true;
  std::array<std::size_t, 3> column{0, 1, 2};
  switch (settings.pedigree_header) {
    case HeaderMode::present: summary.header_line = true; break;
    case HeaderMode::absent: summary.header_line = false; break;
    case HeaderMode::automatic:
      // A parent column's name anywhere: the columns may come in any order.
      summary.header_line = columns_by_name || (first_fields.size() >= 3 &&
                                                std::any_of(first_fields.begin(), first_fields.end(),
                                                            [](const std::string& f) { return is_parent_column_name(f); }));
      break;
  }
  if (columns_by_name && !summary.header_line)
    throw PrepError(file.path + ": pedigree_columns names columns but pedigree_header is no");
  if (!settings.pedigree_columns.empty()) {
    static const char* roles[3] = {"pedigree animal", "sire", "dam"};
    std::vector<std::string> header = summary.header_line ? first_fields : std::vector<std::string>{};
    for (int k = 0; k < 3; ++k) column[k] = find_column(header, settings.pedigree_columns[k], file.path, roles[k]);
  } else if (summary.header_line) {
    if (auto named = columns_named_in_header(first_fields, file.path)) column = *named;
  }
  summary.columns = column;
  const std::size_t needed = *std::max_element(column.begin(), column.end()) + 1;

  // Room for every animal and a parent or two per line, so that the table
  // never rehashes while a million-animal pedigree is read.
  const auto line_estimate = static_cast<std::size_t>(
      std::count(file.content.begin(), file.content.end(), '\n'));
  animals.index_of.reserve(animals.index_of.size() + line_estimate + line_estimate / 4);
  animals.ids.reserve(animals.ids.size() + line_estimate + line_estimate / 4);
  animals.info.reserve(animals.info.size() + line_estimate + line_estimate / 4);

  bool header_pending = summary.header_line;
  while (next_line(cursor, line)) {
    if (is_blank_line(line)) continue;
    if (header_pending) {
      header_pending = false;
      continue;
    }
    const auto line_number = static_cast<std::uint32_t>(cursor.line_number);
    const std::string where = FileLine(file.path, line_number);
    split_line(line, summary.separator, fields);
    // Blank-separated lines may leave out trailing unknown parents.
    if (fields.fields.size() < needed && !(summary.separator == Separator::whitespace && fields.fields.size() > column[0])) {
      add_error(diag, "pedigree line", where + "expected " + std::to_string(needed) +
                                           " fields (animal, sire, dam), found " +
                                           std::to_string(fields.fields.size()));
      continue;
    }
    auto field = [&](std::size_t k) {
      return column[k] < fields.fields.size() ? trim_blanks(fields.fields[column[k]]) : std::string_view{};
    };
    ++summary.lines_read;
    std::string_view id = field(0);
    if (settings.unknown_parent.contains(id)) {
      ++summary.lines_without_animal;
      drop_record(diag, "pedigree line without animal",
                  {file.path, line_number, "", "no animal identifier (\"" + std::string(id) + "\")"});
      continue;
    }
    std::uint32_t parents[2] = {kNoAnimal, kNoAnimal};
    for (int k = 0; k < 2; ++k) {
      std::string_view parent = field(k + 1);
      if (settings.unknown_parent.contains(parent)) continue;
      std::uint32_t p = register_animal(animals, parent);
      parents[k] = p;
      std::uint32_t& role_line = k == 0 ? animals.info[p].as_sire_line : animals.info[p].as_dam_line;
      if (role_line == 0) role_line = line_number;
    }
    std::uint32_t self = register_animal(animals, id);
    AnimalInfo& info = animals.info[self];
    if (info.pedigree_line != 0) {
      if (info.sire == parents[0] && info.dam == parents[1]) {
        ++summary.identical_duplicates;
        add_warning(diag, "duplicate", where + "animal " + std::string(id) +
                                           " listed again with the same parents (first at line " +
                                           std::to_string(info.pedigree_line) + "), one kept");
      } else {
        AnimalInfo other = info;
        other.sire = parents[0];
        other.dam = parents[1];
        add_error(diag, "conflicting duplicate",
                  where + "animal " + std::string(id) + " listed again with different parents (" +
                      describe_parents(animals, other) + "; line " + std::to_string(info.pedigree_line) +
                      " has " + describe_parents(animals, info) + ")");
      }
      continue;
    }
    info.pedigree_line = line_number;
    info.sire = parents[0];
    info.dam = parents[1];
    if ((parents[0] == kNoAnimal) != (parents[1] == kNoAnimal)) ++summary.one_parent_known;
  }
  // Without a pedigree every animal would silently become a founder.
  if (summary.lines_read == 0)
    throw PrepError(file.path + ": the pedigree table lists no animal" +
                    (summary.header_line ? " (only a header line)" : "") +
                    ": give the animals with their sires and dams (0 for unknown)");
  return summary;
}

void check_parent_roles(const AnimalRegister& animals, const std::string& pedigree_path,
                        Diagnostics& diag) {
  for (std::size_t i = 0; i < animals.info.size(); ++i) {
    const AnimalInfo& info = animals.info[i];
    if (info.as_sire_line != 0 && info.as_dam_line != 0)
      add_error(diag, "sire and dam",
                pedigree_path + ": animal " + std::string(animals.ids[i]) + " is a sire (line " +
                    std::to_string(info.as_sire_line) + ") and a dam (line " +
                    std::to_string(info.as_dam_line) + ")");
  }
}

}  // namespace prep
