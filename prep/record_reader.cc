#include "record_reader.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "column_lookup.h"
#include "io/file_error.h"
#include "prep_error.h"

namespace prep {

bool level_code_less(const std::string& a, const std::string& b) {
  static const CodeSet no_missing{};
  double x = 0.0, y = 0.0;
  bool a_number = parse_real(a, no_missing, x) == ValueStatus::ok;
  bool b_number = parse_real(b, no_missing, y) == ValueStatus::ok;
  if (a_number && b_number && x != y) return x < y;
  if (a_number != b_number) return a_number;  // numbers before text
  return a < b;
}

namespace {

using LevelIndex = std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>>;

// Renumbers the levels of one effect from first-appearance order to sorted
// order; returns old index -> new number.
std::vector<std::uint32_t> sort_levels(FixedEffectLevels& effect) {
  const std::size_t n = effect.codes.size();
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return level_code_less(effect.codes[a], effect.codes[b]);
  });
  std::vector<std::uint32_t> new_number(n);
  FixedEffectLevels sorted;
  sorted.column = effect.column;
  for (std::size_t k = 0; k < n; ++k) {
    new_number[order[k]] = static_cast<std::uint32_t>(k + 1);
    sorted.codes.push_back(effect.codes[order[k]]);
    sorted.records.push_back(effect.records[order[k]]);
  }
  effect = std::move(sorted);
  return new_number;
}

}  // namespace

DataReadSummary read_records(const TextFile& file, const PrepSettings& settings,
                             AnimalRegister& animals, RecordSet& records, Diagnostics& diag) {
  DataReadSummary summary;
  LineCursor cursor = start_lines(file.content);
  std::string_view line;
  LineFields fields;
  while (next_line(cursor, line) && is_blank_line(line)) {}
  if (is_blank_line(line)) throw PrepError(file.path + ": the data table is empty");
  summary.separator = settings.data_separator == Separator::automatic ? detect_separator(line)
                                                                      : settings.data_separator;
  split_line(line, summary.separator, fields);
  const std::vector<std::string> header(fields.fields.begin(), fields.fields.end());

  const std::size_t animal_col = find_column(header, settings.animal_column, file.path, "animal");
  const std::size_t trait_col = find_column(header, settings.trait_column, file.path, "trait");
  std::vector<std::size_t> effect_cols, covariate_cols;
  for (const auto& ref : settings.fixed_columns)
    effect_cols.push_back(find_column(header, ref, file.path, "fixed effect"));
  for (const auto& ref : settings.covariate_columns)
    covariate_cols.push_back(find_column(header, ref, file.path, "covariate"));

  std::vector<std::size_t> all_cols = {animal_col, trait_col};
  all_cols.insert(all_cols.end(), effect_cols.begin(), effect_cols.end());
  all_cols.insert(all_cols.end(), covariate_cols.begin(), covariate_cols.end());
  std::vector<std::size_t> sorted_cols = all_cols;
  std::sort(sorted_cols.begin(), sorted_cols.end());
  if (std::adjacent_find(sorted_cols.begin(), sorted_cols.end()) != sorted_cols.end())
    throw PrepError(file.path + ": one column is used twice in the model (animal, fixed effects, "
                                "covariates and trait must be different columns)");
  auto column_name = [&](std::size_t col) {
    return col < header.size() ? header[col] : "column " + std::to_string(col + 1);
  };

  records.effect_count = effect_cols.size();
  records.covariate_count = covariate_cols.size();
  records.trait_column = column_name(trait_col);
  for (auto col : covariate_cols) records.covariate_columns.push_back(column_name(col));
  records.effects.resize(effect_cols.size());
  for (std::size_t e = 0; e < effect_cols.size(); ++e) records.effects[e].column = column_name(effect_cols[e]);
  std::vector<LevelIndex> level_index(effect_cols.size());

  // A rough first guess of the record count saves reallocations on big files.
  const std::size_t guess = file.content.size() / std::max<std::size_t>(line.size() + 1, 8);
  records.animal.reserve(guess);
  records.trait.reserve(guess);
  records.levels.reserve(guess * effect_cols.size());
  records.covariates.reserve(guess * covariate_cols.size());

  std::vector<std::uint32_t> level_buffer(effect_cols.size());
  std::vector<double> covariate_buffer(covariate_cols.size());
  while (next_line(cursor, line)) {
    if (is_blank_line(line)) continue;
    ++summary.lines_read;
    split_line(line, summary.separator, fields);
    const auto line_number = static_cast<std::uint32_t>(cursor.line_number);
    auto where = [&] { return FileLine(file.path, std::int64_t(line_number)); };
    if (fields.fields.size() != header.size()) {
      const std::string id = animal_col < fields.fields.size() ? std::string(trim_blanks(fields.fields[animal_col])) : "";
      add_error(diag, "field count",
                where() + (id.empty() ? "" : "animal " + id + ": ") + std::to_string(fields.fields.size()) +
                    " fields, the header has " + std::to_string(header.size()) +
                    " (a value holding the separator must be quoted, e.g. \"H02, 2019-autumn\")");
      continue;
    }
    std::string_view id = trim_blanks(fields.fields[animal_col]);
    auto drop = [&](std::string reason) {
      drop_record(diag, "dropped record", {file.path, line_number, std::string(id), std::move(reason)});
    };
    if (settings.missing_value.contains(id)) {
      ++summary.dropped_missing_animal;
      id = {};
      drop("no animal identifier");
      continue;
    }
    bool keep = true;
    for (std::size_t e = 0; e < effect_cols.size() && keep; ++e) {
      std::string_view code = trim_blanks(fields.fields[effect_cols[e]]);
      if (settings.missing_value.contains(code)) {
        ++summary.dropped_missing_level;
        drop(records.effects[e].column + " is missing");
        keep = false;
      }
    }
    // Reads one value; a missing or unreadable one drops the record.
    auto read_value = [&](std::size_t col, const std::string& role, std::size_t& missing_count,
                          std::size_t& unreadable_count, double& value) {
      std::string_view text = fields.fields[col];
      ValueStatus status = parse_real(text, settings.missing_value, value, settings.decimal_separator);
      if (status == ValueStatus::ok) return true;
      const std::string shown = std::string(trim_blanks(text));
      if (status == ValueStatus::not_numeric && settings.decimal_separator == '.' && looks_like_decimal_comma(text)) {
        add_error(diag, "decimal comma",
                  where() + "animal " + std::string(id) + ", " + role + " is \"" + shown +
                      "\": a number with a decimal comma? Set decimal_separator = , to read it (with a point "
                      "such values would be dropped and only the whole numbers kept)");
      }
      (status == ValueStatus::missing ? missing_count : unreadable_count)++;
      drop(role + (status == ValueStatus::missing ? " is missing" : " is not a number (\"" + shown + "\")"));
      return false;
    };
    for (std::size_t c = 0; c < covariate_cols.size() && keep; ++c)
      keep = read_value(covariate_cols[c], "covariate " + records.covariate_columns[c],
                        summary.dropped_missing_covariate, summary.dropped_bad_covariate, covariate_buffer[c]);
    double trait = 0.0;
    if (keep)
      keep = read_value(trait_col, "trait " + records.trait_column, summary.dropped_missing_trait,
                        summary.dropped_bad_trait, trait);
    if (!keep) continue;

    // The record is complete: only now do its animal and levels count.
    for (std::size_t e = 0; e < effect_cols.size(); ++e) {
      std::string_view code = trim_blanks(fields.fields[effect_cols[e]]);
      LevelIndex& index = level_index[e];
      auto found = index.find(code);
      std::uint32_t level;
      if (found == index.end()) {
        level = static_cast<std::uint32_t>(records.effects[e].codes.size());
        index.emplace(std::string(code), level);
        records.effects[e].codes.emplace_back(code);
        records.effects[e].records.push_back(0);
      } else {
        level = found->second;
      }
      ++records.effects[e].records[level];
      level_buffer[e] = level;
    }
    std::uint32_t animal = register_animal(animals, id);
    AnimalInfo& info = animals.info[animal];
    if (info.record_count++ == 0) {
      info.first_data_line = line_number;
      records.recorded_animals.push_back(animal);
    }
    records.animal.push_back(animal);
    records.levels.insert(records.levels.end(), level_buffer.begin(), level_buffer.end());
    records.covariates.insert(records.covariates.end(), covariate_buffer.begin(), covariate_buffer.end());
    records.trait.push_back(trait);
  }
  // A header without records is a table without records, as an empty file
  // is; reported as such rather than as "only 0 kept records".
  if (summary.lines_read == 0)
    throw PrepError(file.path + ": the data table has no records (only a header line): give one record per line");

  for (std::size_t e = 0; e < effect_cols.size(); ++e) {
    std::vector<std::uint32_t> new_number = sort_levels(records.effects[e]);
    const std::size_t stride = effect_cols.size();
    for (std::size_t r = e; r < records.levels.size(); r += stride) records.levels[r] = new_number[records.levels[r]];
  }
  return summary;
}

void check_model_columns(const RecordSet& records, const std::string& data_path, Diagnostics& diag) {
  for (std::size_t e = 0; e < records.effects.size(); ++e) {
    const auto& effect = records.effects[e];
    if (effect.codes.size() == 1)
      add_warning(diag, "single level", data_path + ": fixed effect " + effect.column +
                                            " has a single level (\"" + effect.codes.front() +
                                            "\") in the kept records: it only adds to the mean");
  }
  const std::size_t n = records.trait.size();
  for (std::size_t c = 0; c < records.covariate_count; ++c) {
    if (n == 0) break;
    const double first = records.covariates[c];
    bool constant = true;
    for (std::size_t r = 1; r < n && constant; ++r)
      constant = records.covariates[r * records.covariate_count + c] == first;
    if (constant)
      add_error(diag, "constant covariate",
                data_path + ": covariate " + records.covariate_columns[c] + " is " + format_real(first) +
                    " in every kept record: its regression cannot be estimated, leave it out of the model");
  }
}

}  // namespace prep
