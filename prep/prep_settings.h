// What the breeder tells repgibbs-prep: where the tables are, which column
// plays which part in the model, and how to run the chain.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "text_fields.h"

namespace prep {

enum class HeaderMode { automatic, present, absent };

struct ChainSettings {
  long long length = 0;  // sweeps
  long long burn_in = 0;
  long long lag = 0;
};

struct PrepSettings {
  std::string data_path;
  std::string pedigree_path;
  std::string out_dir;

  // Columns of the data table, each by its header name or its position
  // counted from 1.
  std::string animal_column;
  std::vector<std::string> fixed_columns;
  std::vector<std::string> covariate_columns;
  std::string trait_column;

  Separator data_separator = Separator::automatic;
  Separator pedigree_separator = Separator::automatic;
  HeaderMode pedigree_header = HeaderMode::automatic;
  // Animal, sire and dam columns of the pedigree; empty means 1, 2, 3.
  std::vector<std::string> pedigree_columns;

  CodeSet unknown_parent{{"0", "NA", "."}};
  CodeSet missing_value{{"NA", ".", "NaN", "na", "nan"}};
  // The mark before the fraction in the data table's numbers: '.' or ','
  // (spreadsheets in many languages write "28,4").
  char decimal_separator = '.';
  // A parent that is never listed as an animal is warned about when it has
  // more offspring than this: it may be a code for "unknown" written as an ID.
  std::size_t unlisted_parent_offspring = 20;

  std::optional<long long> seed;
  std::optional<ChainSettings> chain;
  // Memory of the machine that will run repgibbs, in MB; unset: this one's.
  std::optional<long long> machine_memory_mb;
};

// The keys understood in a model description file and on the command line
// (as --key value), with a one-line explanation each, for the help text.
struct SettingKey {
  const char* key;
  const char* meaning;
};
const std::vector<SettingKey>& setting_keys();

// Applies one `key = value` pair. Paths are taken relative to `base_dir`
// (the model file's folder, or empty for the working directory). Throws
// PrepError whose message starts with `where` (e.g. "model.txt:4: ").
void apply_setting(PrepSettings& settings, const std::string& key, const std::string& value,
                   const std::string& base_dir, const std::string& where);

// Reads a model description file: lines `key = value`, `#` starts a comment.
void read_model_file(PrepSettings& settings, const std::string& path);

// Checks that everything needed is there and consistent; throws PrepError.
void validate_settings(const PrepSettings& settings);

// Splits a list value on commas and blanks; "double quotes" keep a name
// with blanks or commas in one piece.
std::vector<std::string> split_list(const std::string& value);

}  // namespace prep
