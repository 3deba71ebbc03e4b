/*
 * Parses and checks the model description. ReadModelFile splits each line of a model file into key
 * and value and passes them to ApplySetting, which normalizes the key, records where it was given,
 * parses the value and stores it in PrepSettings, throwing UserError on a bad value. Once all
 * settings are applied, ValidateSettings checks that the required keys are present and that keys
 * agree with each other, naming the place where the offending key was given. RandomEffectNumbers
 * and RandomEffectOptions turn the random columns into their places among the fixed columns.
 */
#include "prep_settings.h"

#include <algorithm>

#include "io/file_error.h"
#include "io/user_error.h"
#include "text_file.h"

namespace prep {

// Built once. The table order is the order of the known keys in the unknown-key error; a third
// entry, where present, lists the accepted values.
const std::vector<SettingKey>& SettingKeys() {
  static const std::vector<SettingKey> keys = {
      {"data", "data table (CSV or blank-separated, header line required)"},
      {"pedigree", "pedigree table: animal, sire, dam"},
      {"out", "output folder for data.txt, pedi.txt, answers.txt and the maps"},
      {"animal", "data column holding the animal identifier"},
      {"fixed", "data columns that are fixed effects (class variables), in order"},
      {"random",
       "fixed-effect columns fitted as random effects with a variance of their own (repgibbs --random-effect)"},
      {"covariates", "data columns that are covariates (regressions), in order"},
      {"trait", "data column holding the observation (several columns: several traits)"},
      {"missing_observation", "with several traits, the number written for a missing one (default -9999)"},
      {"dates",
       "fixed-effect columns holding dates (yyyy-mm-dd, dd/mm/yyyy or dd.mm.yyyy), classed as date_classes says"},
      {"date_classes", "the levels made of those dates (default year-month)", "year|year-season|year-month"},
      {"seasons", "the seasons of year-season, every month in one: winter=12,1,2 spring=3,4,5 summer=6,7,8 ..."},
      {"seed", "seed of the chain, 1..2147483646 (default: the program's own)"},
      {"chain", "chain length in sweeps (give chain, burnin and lag together)"},
      {"burnin", "sweeps discarded at the start"},
      {"lag", "sweeps between saved samples"},
      {"machine_memory_mb",
       "memory of the machine that will run repgibbs, in MB (default: this one's); "
       "more needed gives a warning"},
      {"data_separator", "separator of the data table (default auto)", "auto|comma|semicolon|tab|whitespace"},
      {"pedigree_separator", "separator of the pedigree (default auto)", "auto|comma|semicolon|tab|whitespace"},
      {"pedigree_header", "is the pedigree's first line a header? (default auto: yes when it names a sire or dam)",
       "auto|yes|no"},
      {"pedigree_columns",
       "animal, sire and dam columns, by name or position (default: found by the header's names, "
       "as sire, dam, animal; without a header 1 2 3)"},
      {"unknown_parent", "codes for an unknown parent (default 0 NA .; empty always)"},
      {"missing", "codes for a missing value (default NA . NaN na nan; empty always)"},
      {"decimal_separator", "mark before the fraction in the data: point . (default) or comma , (\"28,4\")",
       "point|comma"},
      {"unlisted_parent_offspring", "warn about a parent never listed as an animal with more offspring (default 20)"},
  };
  return keys;
}

// Items are split at commas, blanks and tabs outside double quotes, and the quotes are dropped.
// held lets a quoted empty item through, while repeated separators give nothing. For example, a,
// "b c","" gives a, b c and an empty item.
std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  std::string current;
  bool quoted = false, held = false;  // inside "..."; `current` holds an item (maybe empty)
  for (char c : value) {
    if (c == '"') {
      quoted = !quoted;
      held = true;
    } else if (!quoted && (c == ',' || c == ' ' || c == '\t')) {
      if (held) items.push_back(current);
      current.clear();
      held = false;
    } else {
      current += c;
      held = true;
    }
  }
  if (held) items.push_back(current);
  return items;
}

namespace {

// Dashes become underscores and letters lowercase, then aliases are mapped, so "Burn-In" becomes
// burnin.
std::string NormalizeKey(std::string key) {
  std::replace(key.begin(), key.end(), '-', '_');
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (key == "burn_in") key = "burnin";
  if (key == "covariate") key = "covariates";
  if (key == "chain_length" || key == "length") key = "chain";
  return key;
}

// A relative path is taken from the model file's folder; an empty path, an absolute one or an
// empty folder leaves it unchanged.
std::string ResolvePath(const std::string& baseDir, const std::string& path) {
  if (baseDir.empty() || path.empty() || path.front() == '/') return path;
  return baseDir + "/" + path;
}

long long WholeSetting(const std::string& value, const std::string& key, const std::string& where) {
  auto number = ParseWhole(value);
  if (!number) throw UserError(where + key + " must be a whole number >= 0, found \"" + value + "\"");
  return *number;
}

double RealSetting(const std::string& value, const std::string& key, const std::string& where) {
  double number = 0.0;
  // An empty code set is passed, so no missing-value code is accepted as a number.
  if (ParseReal(value, CodeSet{}, number) != ValueStatus::kOk)
    throw UserError(where + key + " must be a number (e.g. -9999), found \"" + value + "\"");
  return number;
}

// A path is taken as written (blanks included); one in double quotes, as
// a column name can be, loses its quotes.
std::string PathValue(const std::string& value, const std::string& baseDir, const std::string& key,
                      const std::string& where) {
  // Without quotes the value is the whole path, inner blanks included.
  if (value.find('"') == std::string::npos) return ResolvePath(baseDir, value);
  auto items = SplitList(value);
  // A quoted value must give exactly one non-empty item.
  if (items.size() != 1 || items.front().empty())
    throw UserError(where + key + " takes one path (in double quotes when it holds blanks), found " + value);
  return ResolvePath(baseDir, items.front());
}

std::string SingleValue(const std::string& value, const std::string& key, const std::string& where) {
  auto items = SplitList(value);
  if (items.size() != 1) throw UserError(where + key + " takes exactly one column, found \"" + value + "\"");
  return items.front();
}

}  // namespace

void ApplySetting(PrepSettings& settings, const std::string& rawKey, const std::string& rawValue,
                  const std::string& baseDir, const std::string& where) {
  const std::string key = NormalizeKey(rawKey);
  const std::string value(TrimBlanks(rawValue));
  // An odd count of quotes stops here, before the key's location is recorded.
  if (std::count(value.begin(), value.end(), '"') % 2 != 0)
    throw UserError(where + "" + key + " has an unclosed quote: \"" + value + "\"");
  // A key given again overwrites its recorded location, as it overwrites its value.
  settings.givenAt[key] = where;
  auto chain = [&]() -> ChainSettings& {
    // -1 marks a chain value not given, so ValidateSettings can name the ones missing.
    if (!settings.chain) settings.chain = ChainSettings{-1, -1, -1};
    return *settings.chain;
  };
  auto separator = [&](Separator& target) {
    auto parsed = ParseSeparatorName(value);
    if (!parsed)
      throw UserError(where + key + " must be auto, comma, semicolon, tab or whitespace, found \"" + value + "\"");
    target = *parsed;
  };

  if (key == "data")
    settings.dataPath = PathValue(value, baseDir, key, where);
  else if (key == "pedigree")
    settings.pedigreePath = PathValue(value, baseDir, key, where);
  else if (key == "out")
    settings.outDir = PathValue(value, baseDir, key, where);
  else if (key == "animal")
    settings.animalColumn = SingleValue(value, key, where);
  else if (key == "trait") {
    settings.traitColumns = SplitList(value);
    // A value of only separators gives no column, which is refused.
    if (settings.traitColumns.empty()) throw UserError(where + "trait takes one column, or several for several traits");
    // More than 10 trait columns are refused.
    if (settings.traitColumns.size() > 10)
      throw UserError(where + "trait takes at most 10 columns (repgibbs fits up to 10 traits), found " +
                      std::to_string(settings.traitColumns.size()));
  } else if (key == "missing_observation") {
    settings.missingObservation = RealSetting(value, key, where);
  }
  else if (key == "fixed")
    settings.fixedColumns = SplitList(value);
  else if (key == "random")
    settings.randomColumns = SplitList(value);
  else if (key == "covariates")
    settings.covariateColumns = SplitList(value);
  else if (key == "dates")
    settings.dateColumns = SplitList(value);
  else if (key == "date_classes") {
    // Hyphen and underscore spellings of the classing are both accepted.
    if (value == "year")
      settings.dateClassing = DateClassing::kYear;
    else if (value == "year-season" || value == "year_season")
      settings.dateClassing = DateClassing::kYearSeason;
    else if (value == "year-month" || value == "year_month")
      settings.dateClassing = DateClassing::kYearMonth;
    else
      throw UserError(where + "date_classes must be year, year-season or year-month, found \"" + value + "\"");
  } else if (key == "seasons")
    settings.seasons = ParseSeasons(value, where);
  else if (key == "seed") {
    long long seed = WholeSetting(value, key, where);
    // The seed must lie in 1..2147483646.
    if (seed < 1 || seed > 2147483646) throw UserError(where + "seed must be from 1 to 2147483646, found " + value);
    settings.seed = seed;
  } else if (key == "chain")
    chain().length = WholeSetting(value, key, where);
  else if (key == "burnin")
    chain().burnIn = WholeSetting(value, key, where);
  else if (key == "lag")
    chain().lag = WholeSetting(value, key, where);
  else if (key == "machine_memory_mb") {
    settings.machineMemoryMb = WholeSetting(value, key, where);
    // WholeSetting already refuses negatives; this also refuses 0.
    if (*settings.machineMemoryMb < 1)
      throw UserError(where + "machine_memory_mb must be a whole number of megabytes from 1, found " + value);
  } else if (key == "data_separator")
    separator(settings.dataSeparator);
  else if (key == "pedigree_separator")
    separator(settings.pedigreeSeparator);
  else if (key == "pedigree_header") {
    // The value is compared exactly, so case matters for auto, yes and no.
    if (value == "auto")
      settings.pedigreeHeader = HeaderMode::kAutomatic;
    else if (value == "yes" || value == "true" || value == "1")
      settings.pedigreeHeader = HeaderMode::kPresent;
    else if (value == "no" || value == "false" || value == "0")
      settings.pedigreeHeader = HeaderMode::kAbsent;
    else
      throw UserError(where + "pedigree_header must be auto, yes or no, found \"" + value + "\"");
  } else if (key == "pedigree_columns") {
    auto columns = SplitList(value);
    // Exactly three columns are needed, in the order animal, sire, dam.
    if (columns.size() != 3)
      throw UserError(where + "pedigree_columns needs three columns (animal sire dam), found \"" + value + "\"");
    settings.pedigreeColumns = columns;
  } else if (key == "unknown_parent")
    settings.unknownParent.codes = SplitList(value);
  else if (key == "missing")
    settings.missingValue.codes = SplitList(value);
  else if (key == "decimal_separator") {
    if (value == "." || value == "point" || value == "dot")
      settings.decimalSeparator = '.';
    else if (value == "," || value == "comma")
      settings.decimalSeparator = ',';
    else
      throw UserError(where + "decimal_separator must be . or , (point or comma), found \"" + value + "\"");
  } else if (key == "unlisted_parent_offspring") {
    settings.unlistedParentOffspring = static_cast<std::size_t>(WholeSetting(value, key, where));
  } else {
    // Every key in SettingKeys is handled above, so the check reached here always throws, listing
    // the known keys.
    CheckSettingKey(rawKey, where);
  }
}

// Known keys return quietly; unknown ones throw with the raw spelling and every known key.
void CheckSettingKey(const std::string& rawKey, const std::string& where) {
  const std::string key = NormalizeKey(rawKey);
  std::string known;
  for (const auto& k : SettingKeys()) {
    if (key == k.key) return;
    known += std::string(known.empty() ? "" : ", ") + k.key;
  }
  throw UserError(where + "unknown setting \"" + rawKey + "\" (known: " + known + ")");
}

void ReadModelFile(PrepSettings& settings, const std::string& path) {
  TextFile file = ReadTextFile(path);
  std::string baseDir;
  // The model file's folder is the base for relative paths; a name without a slash leaves paths as
  // written.
  if (auto slash = path.rfind('/'); slash != std::string::npos) baseDir = path.substr(0, slash);
  LineCursor cursor = StartLines(file.content);
  std::string_view line;
  while (NextLine(cursor, line)) {
    // Everything from the first '#' on is dropped, so a line of only a comment counts as blank.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (IsBlankLine(line)) continue;
    const std::string where = FileLine(path, std::int64_t(cursor.lineNumber));
    // The first '=' or ':' splits the line, so the value may hold more: "seasons = winter=12,1,2"
    // splits at the first '='.
    auto equals = line.find_first_of("=:");
    if (equals == std::string_view::npos)
      throw UserError(where + "expected \"key = value\", found \"" + std::string(TrimBlanks(line)) + "\"");
    ApplySetting(settings, std::string(TrimBlanks(line.substr(0, equals))), std::string(line.substr(equals + 1)),
                 baseDir, where);
  }
}

// Numbers are 1-based places among the fixed columns: fixed = herd year sex with random = sex
// gives {3}.
std::vector<std::size_t> RandomEffectNumbers(const PrepSettings& settings) {
  std::vector<std::size_t> numbers;
  for (std::size_t e = 0; e < settings.fixedColumns.size(); ++e)
    if (std::find(settings.randomColumns.begin(), settings.randomColumns.end(), settings.fixedColumns[e]) !=
        settings.randomColumns.end())
      numbers.push_back(e + 1);
  return numbers;
}

std::string RandomEffectOptions(const PrepSettings& settings) {
  std::string options;
  // Each number adds one option followed by a blank, so a non-empty result ends in a blank.
  for (const std::size_t k : RandomEffectNumbers(settings)) options += "--random-effect " + std::to_string(k) + " ";
  return options;
}

// A key never given yields an empty location, so its message starts without a place.
std::string GivenAt(const PrepSettings& settings, const std::string& key) {
  const auto found = settings.givenAt.find(key);
  return found == settings.givenAt.end() ? std::string() : found->second;
}

void ValidateSettings(const PrepSettings& settings) {
  std::string missing;
  auto need = [&](bool given, const char* key) {
    if (!given) missing += std::string(missing.empty() ? "" : ", ") + key;
  };
  need(!settings.dataPath.empty(), "data");
  need(!settings.pedigreePath.empty(), "pedigree");
  need(!settings.outDir.empty(), "out");
  need(!settings.animalColumn.empty(), "animal");
  need(!settings.traitColumns.empty(), "trait");
  // All five required keys are checked first and reported together in one message.
  if (!missing.empty())
    throw UserError("model description incomplete: missing " + missing +
                    " (give them in the model file or as --key value)");
  const auto at = [&](const std::string& key) { return GivenAt(settings, key); };
  if (settings.chain) {
    const ChainSettings& chain = *settings.chain;
    std::string given, absent;
    // given takes the location of the first chain value given, so the incomplete-chain error
    // points at it.
    for (const auto& [key, value] : {std::pair{"chain", chain.length}, {"burnin", chain.burnIn}, {"lag", chain.lag}}) {
      if (value < 0) {
        absent += std::string(absent.empty() ? "" : ", ") + key;
      } else if (given.empty()) {
        given = at(key);
      }
    }
    if (!absent.empty())
      throw UserError(given + "chain settings incomplete: give chain, burnin and lag together (missing " + absent +
                      ")");
    if (chain.length < 1) throw UserError(at("chain") + "chain must be at least 1 sweep");
    if (chain.lag < 1) throw UserError(at("lag") + "lag must be at least 1 (the program requires it)");
    // A burnin equal to the chain, e.g. 1000 and 1000, leaves no sweep to save.
    if (chain.burnIn >= chain.length)
      throw UserError(at("burnin") + "burnin (" + std::to_string(chain.burnIn) + ") must be smaller than chain (" +
                      std::to_string(chain.length) + "), otherwise no sample is saved");
    // Each of the three must fit a signed 32-bit whole number.
    for (const auto& [key, value] : {std::pair{"chain", chain.length}, {"burnin", chain.burnIn}, {"lag", chain.lag}})
      if (value > 2147483647) throw UserError(at(key) + "chain, burnin and lag must be below 2147483648");
  }
  for (const std::string& column : settings.dateColumns)
    if (std::find(settings.fixedColumns.begin(), settings.fixedColumns.end(), column) == settings.fixedColumns.end()) {
      std::string fixed;
      for (const std::string& f : settings.fixedColumns) fixed += (fixed.empty() ? "" : " ") + f;
      throw UserError(at("dates") + "dates: column " + column + " is not one of the fixed effects (fixed = " + fixed +
                      "); a date column is classed only as a fixed effect");
    }
  // A random effect is one of the fixed effects' columns, fitted with a
  // variance of its own: its place among them is the K of --random-effect.
  for (std::size_t i = 0; i < settings.randomColumns.size(); ++i) {
    const std::string& column = settings.randomColumns[i];
    // Earlier entries are scanned for the same column, so the second naming is reported.
    if (std::find(settings.randomColumns.begin(), settings.randomColumns.begin() + std::ptrdiff_t(i), column) !=
        settings.randomColumns.begin() + std::ptrdiff_t(i))
      throw UserError(at("random") + "random: column " + column + " is named twice");
    if (std::find(settings.fixedColumns.begin(), settings.fixedColumns.end(), column) == settings.fixedColumns.end()) {
      std::string fixed;
      for (const std::string& f : settings.fixedColumns) fixed += (fixed.empty() ? "" : " ") + f;
      throw UserError(at("random") + "random: column " + column + " is not one of the fixed effects (fixed = " +
                      (fixed.empty() ? std::string("none") : fixed) +
                      "); a random effect is a class column listed under fixed, whose place there gives its number, "
                      "and under random");
    }
  }
  // Random effects combined with more than one trait are refused.
  if (!settings.randomColumns.empty() && settings.traitColumns.size() > 1)
    throw UserError(at("random") + "random: random effects are fitted for one trait only (repgibbs refuses "
                    "--random-effect with --traits); leave out random, or give one trait column");
  // Seasons are needed only when date columns exist and the classing is year-season.
  if (!settings.dateColumns.empty() && settings.dateClassing == DateClassing::kYearSeason && !settings.seasons)
    throw UserError(at("date_classes") +
                    "date_classes = year-season needs the seasons: give e.g. seasons = winter=12,1,2 spring=3,4,5 "
                    "summer=6,7,8 autumn=9,10,11");
  // One column in two parts of the model would make the model nonsense.
  std::vector<std::pair<std::string, std::string>> used = {{settings.animalColumn, "animal"}};
  for (const std::string& column : settings.traitColumns) used.emplace_back(column, "trait");
  for (const std::string& column : settings.fixedColumns) used.emplace_back(column, "fixed");
  for (const std::string& column : settings.covariateColumns) used.emplace_back(column, "covariates");
  // Every pair is compared: animal = id with fixed = herd id fails at the fixed line, naming
  // animal and fixed.
  for (std::size_t i = 0; i < used.size(); ++i)
    for (std::size_t j = i + 1; j < used.size(); ++j)
      if (used[i].first == used[j].first)
        throw UserError(at(used[j].second) + "data column \"" + used[j].first +
                        "\" is named twice in the model description (" + used[i].second +
                        (used[i].second == used[j].second ? "" : " and " + used[j].second) + ")");
}

}  // namespace prep
