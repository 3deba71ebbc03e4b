// What the breeder tells repgibbs-prep: where the tables are, which column
// plays which part in the model, and how to run the chain.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "date_classes.h"
#include "text_fields.h"

namespace prep {

enum class HeaderMode { kAutomatic, kPresent, kAbsent };

struct ChainSettings {
  long long length = 0;  // sweeps
  long long burnIn = 0;
  long long lag = 0;
};

struct PrepSettings {
  std::string dataPath;
  std::string pedigreePath;
  std::string outDir;

  // Columns of the data table, each by its header name or its position
  // counted from 1.
  std::string animalColumn;
  std::vector<std::string> fixedColumns;
  // Fixed-effect columns fitted as random effects, each with a variance of
  // its own (repgibbs --random-effect K, K its place among fixedColumns).
  std::vector<std::string> randomColumns;
  std::vector<std::string> covariateColumns;
  // One column per trait: one for the single-trait model, two or more
  // for several traits (repgibbs --traits T).
  std::vector<std::string> traitColumns;
  // With several traits, what data.txt holds for a missing observation
  // (repgibbs --missing reads the same number).
  double missingObservation = -9999.0;
  // Fixed-effect columns that hold dates: their levels are the dates'
  // classes (the year, year and season, or year and month), not the dates.
  std::vector<std::string> dateColumns;
  DateClassing dateClassing = DateClassing::kYearMonth;
  std::optional<Seasons> seasons;

  Separator dataSeparator = Separator::kAutomatic;
  Separator pedigreeSeparator = Separator::kAutomatic;
  HeaderMode pedigreeHeader = HeaderMode::kAutomatic;
  // Animal, sire and dam columns of the pedigree; empty means 1, 2, 3.
  std::vector<std::string> pedigreeColumns;

  CodeSet unknownParent{{"0", "NA", "."}};
  CodeSet missingValue{{"NA", ".", "NaN", "na", "nan"}};
  // The mark before the fraction in the data table's numbers: '.' or ','
  // (spreadsheets in many languages write "28,4").
  char decimalSeparator = '.';
  // A parent that is never listed as an animal is warned about when it has
  // more offspring than this: it may be a code for "unknown" written as an ID.
  std::size_t unlistedParentOffspring = 20;

  std::optional<long long> seed;
  std::optional<ChainSettings> chain;
  // Memory of the machine that will run repgibbs, in MB; unset: this one's.
  std::optional<long long> machineMemoryMb;

  // Where each key was last given ("model.txt:12: ", "option --lag: "), so
  // that a check across settings points at the line to change.
  std::map<std::string, std::string> givenAt;
};

// Where `key` was given ("model.txt:12: " or "option --trait: "), or "" when
// it was not: the prefix of a message about that setting.
std::string GivenAt(const PrepSettings& settings, const std::string& key);

// The keys understood in a model description file and on the command line
// (as --key value), with a one-line explanation each, for the help text.
struct SettingKey {
  const char* key;
  const char* meaning;
  const char* choices = "";  // "a|b|c" when the value is one of a few words
};
const std::vector<SettingKey>& SettingKeys();

// Throws UserError "<where>unknown setting ..." listing the known keys
// unless `key` (any case, - for _) is one of them.
void CheckSettingKey(const std::string& key, const std::string& where);

// Applies one `key = value` pair. Paths are taken relative to `baseDir`
// (the model file's folder, or empty for the working directory). Throws
// UserError whose message starts with `where` (e.g. "model.txt:4: ").
void ApplySetting(PrepSettings& settings, const std::string& key, const std::string& value, const std::string& baseDir,
                  const std::string& where);

// Reads a model description file: lines `key = value`, `#` starts a comment.
void ReadModelFile(PrepSettings& settings, const std::string& path);

// Checks that everything needed is there and consistent; throws UserError.
void ValidateSettings(const PrepSettings& settings);

// The numbers K (1-based places among the fixed columns) of the random
// effects, in increasing order.
std::vector<std::size_t> RandomEffectNumbers(const PrepSettings& settings);

// The options that make them random: "--random-effect 2 --random-effect 3 "
// ("" without).
std::string RandomEffectOptions(const PrepSettings& settings);

// Splits a list value on commas and blanks; "double quotes" keep a name
// with blanks or commas in one piece.
std::vector<std::string> SplitList(const std::string& value);

}  // namespace prep
