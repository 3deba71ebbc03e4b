/*
 * Reads the data table into a RecordSet. The first non-blank line is the header, and the model's
 * columns are looked up in it; every later line is then dropped with a reason, reported as an
 * error, or kept. Only a kept record registers its animal and its fixed-effect levels. Levels are
 * numbered in order of first appearance while reading, then renumbered so that level numbers
 * follow the LevelCodeLess order of their codes. Each record's values go into flat arrays, one
 * stride per record. CheckModelColumns then looks over the kept records for effects and covariates
 * that cannot be estimated.
 */
#include "record_reader.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "column_lookup.h"
#include "date_classes.h"
#include "io/file_error.h"
#include "io/short_value.h"
#include "io/user_error.h"

namespace prep {

// Two numeric codes compare by value, so "2" comes before "10". Any number comes before any text.
// Everything else, including numbers of equal value such as "1" and "1.0", falls to string order.
// For example, "10", "2", "B", "A" sort to 2, 10, A, B.
bool LevelCodeLess(const std::string& a, const std::string& b) {
  static const CodeSet noMissing{};
  double x = 0.0, y = 0.0;
  bool aNumber = ParseReal(a, noMissing, x) == ValueStatus::kOk;
  bool bNumber = ParseReal(b, noMissing, y) == ValueStatus::kOk;
  if (aNumber && bNumber && x != y) return x < y;
  if (aNumber != bNumber) return aNumber;  // numbers before text
  return a < b;
}

namespace {

// An effect is warned about for having about as many levels as records
// from this many kept records on (a few records may well be all different).
constexpr std::size_t kManyLevelsFromRecords = 20;

using LevelIndex = std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>>;

// Renumbers the levels of one effect from first-appearance order to sorted
// order; returns old index -> new number.
std::vector<std::uint32_t> SortLevels(FixedEffectLevels& effect) {
  // Sorts a permutation of indexes rather than the codes, so each record count moves with its
  // code. order[k] is the old index at sorted place k, and newNumber maps that old index to k + 1.
  // For example, codes "B", "A" give order {1, 0} and newNumber {2, 1}.
  const std::size_t n = effect.codes.size();
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return LevelCodeLess(effect.codes[a], effect.codes[b]); });
  std::vector<std::uint32_t> newNumber(n);
  // sorted replaces the effect whole, so the column name and date note are carried across.
  FixedEffectLevels sorted;
  sorted.column = effect.column;
  sorted.dateNote = effect.dateNote;
  for (std::size_t k = 0; k < n; ++k) {
    newNumber[order[k]] = static_cast<std::uint32_t>(k + 1);
    sorted.codes.push_back(effect.codes[order[k]]);
    sorted.records.push_back(effect.records[order[k]]);
  }
  effect = std::move(sorted);
  return newNumber;
}

}  // namespace

DataReadSummary ReadRecords(const TextFile& file, const PrepSettings& settings, AnimalRegister& animals,
                            RecordSet& records, Diagnostics& diag) {
  DataReadSummary summary;
  LineCursor cursor = StartLines(file.content);
  std::string_view line;
  LineFields fields;
  // Skips leading blank lines. If no line is left, line stays blank and the table is reported as
  // empty.
  while (NextLine(cursor, line) && IsBlankLine(line)) {}
  if (IsBlankLine(line)) throw UserError(file.path + ": the data table is empty");
  // The separator is detected from the header line alone, unless one was set, and is then used for
  // every record.
  summary.separator = settings.dataSeparator == Separator::kAutomatic ? DetectSeparator(line) : settings.dataSeparator;
  SplitLine(line, summary.separator, fields);
  const std::vector<std::string> header(fields.fields.begin(), fields.fields.end());

  // FindColumn is given where the setting came from, so a column that is not found points at the
  // model-file line or option.
  const std::size_t animalCol =
      FindColumn(header, settings.animalColumn, file.path, "animal", GivenAt(settings, "animal"));
  std::vector<std::size_t> traitCols;
  for (const auto& ref : settings.traitColumns)
    traitCols.push_back(FindColumn(header, ref, file.path, "trait", GivenAt(settings, "trait")));
  std::vector<std::size_t> effectCols, covariateCols;
  for (const auto& ref : settings.fixedColumns)
    effectCols.push_back(FindColumn(header, ref, file.path, "fixed effect", GivenAt(settings, "fixed")));
  for (const auto& ref : settings.covariateColumns)
    covariateCols.push_back(FindColumn(header, ref, file.path, "covariate", GivenAt(settings, "covariates")));

  // All model columns are collected and sorted, so a column used in two roles shows up as two
  // equal neighbours. For example, animal in column 1 and trait in column 1.
  std::vector<std::size_t> allCols = {animalCol};
  allCols.insert(allCols.end(), traitCols.begin(), traitCols.end());
  allCols.insert(allCols.end(), effectCols.begin(), effectCols.end());
  allCols.insert(allCols.end(), covariateCols.begin(), covariateCols.end());
  std::vector<std::size_t> sortedCols = allCols;
  std::sort(sortedCols.begin(), sortedCols.end());
  if (std::adjacent_find(sortedCols.begin(), sortedCols.end()) != sortedCols.end())
    throw UserError(file.path +
                    ": one column is used twice in the model (animal, fixed effects, "
                    "covariates and trait must be different columns)");
  // A column past the end of the header is named by its 1-based position.
  auto columnName = [&](std::size_t col) {
    return col < header.size() ? header[col] : "column " + std::to_string(col + 1);
  };

  records.effectCount = effectCols.size();
  records.covariateCount = covariateCols.size();
  records.traitCount = traitCols.size();
  for (auto col : traitCols) records.traitColumns.push_back(columnName(col));
  // traitColumn joins the trait names with blanks, such as "milk fat", for the report and its
  // messages.
  for (const std::string& name : records.traitColumns)
    records.traitColumn += (records.traitColumn.empty() ? "" : " ") + name;
  for (auto col : covariateCols) records.covariateColumns.push_back(columnName(col));
  records.effects.resize(effectCols.size());
  for (std::size_t e = 0; e < effectCols.size(); ++e) records.effects[e].column = columnName(effectCols[e]);
  std::vector<LevelIndex> levelIndex(effectCols.size());
  // Columns of dates: the format of the first date read is the column's.
  struct DateColumn {
    bool isDate = false;
    std::optional<DateFormat> format;
    std::uint32_t formatLine = 0;
  };
  std::vector<DateColumn> dateColumns(effectCols.size());
  // Matched by the exact text given in fixedColumns and dateColumns.
  for (std::size_t e = 0; e < effectCols.size(); ++e)
    dateColumns[e].isDate = std::find(settings.dateColumns.begin(), settings.dateColumns.end(),
                                      settings.fixedColumns[e]) != settings.dateColumns.end();
  const Seasons noSeasons;
  std::vector<std::string> dateCode(effectCols.size());

  // A rough first guess of the record count saves reallocations on big files.
  const std::size_t guess = file.content.size() / std::max<std::size_t>(line.size() + 1, 8);
  records.animal.reserve(guess);
  records.trait.reserve(guess);
  records.levels.reserve(guess * effectCols.size());
  records.covariates.reserve(guess * covariateCols.size());

  // The buffers hold one record's values until it is known to be kept, so a dropped record leaves
  // nothing in the arrays.
  std::vector<std::uint32_t> levelBuffer(effectCols.size());
  std::vector<double> covariateBuffer(covariateCols.size());
  std::vector<double> traitBuffer(traitCols.size());
  while (NextLine(cursor, line)) {
    if (IsBlankLine(line)) continue;
    ++summary.linesRead;
    SplitLine(line, summary.separator, fields);
    // Taken after NextLine, so it is the number of the line just read.
    const auto lineNumber = static_cast<std::uint32_t>(cursor.lineNumber);
    auto where = [&] { return FileLine(file.path, std::int64_t(lineNumber)); };
    // An unclosed quote is an error, not a drop, so it stops the preparation.
    if (fields.unclosedQuote) {
      AddError(diag, "line break in a cell", where() + LineBreakInCellMessage());
      SkipRestOfQuotedCell(cursor);  // its other lines are no records
      continue;
    }
    // A field count that differs from the header's is an error. It names the animal only when the
    // animal column lies inside the line's fields.
    if (fields.fields.size() != header.size()) {
      const std::string id = animalCol < fields.fields.size() ? ShortValue(TrimBlanks(fields.fields[animalCol])) : "";
      AddError(diag, "field count",
               where() + (id.empty() ? "" : "animal " + id + ": ") + std::to_string(fields.fields.size()) +
                   " fields, the header has " + std::to_string(header.size()) +
                   " (a value holding the separator must be quoted, e.g. \"H02, 2019-autumn\")");
      continue;
    }
    std::string_view id = TrimBlanks(fields.fields[animalCol]);
    // Each drop is logged with the file, line, animal as read and reason; FormatDroppedRecords
    // later writes these.
    auto drop = [&](std::string reason) {
      DropRecord(diag, "dropped record", {file.path, lineNumber, std::string(id), std::move(reason)});
    };
    // The id is cleared before the drop, so the logged row shows no identifier rather than the
    // missing code.
    if (settings.missingValue.Contains(id)) {
      ++summary.droppedMissingAnimal;
      id = {};
      drop("no animal identifier");
      continue;
    }
    // From the first failing check on, keep is false and the later loops stop. Each dropped record
    // is therefore counted once, under its first reason.
    bool keep = true;
    for (std::size_t e = 0; e < effectCols.size() && keep; ++e) {
      std::string_view code = TrimBlanks(fields.fields[effectCols[e]]);
      if (settings.missingValue.Contains(code)) {
        ++summary.droppedMissingLevel;
        drop(records.effects[e].column + " is missing");
        keep = false;
      }
    }
    // A date that cannot be classed stops the preparation: dropping it
    // would bias the data as much as a guessed class.
    for (std::size_t e = 0; e < effectCols.size() && keep; ++e) {
      // Dates are checked only when every level is present, and only in columns marked as dates.
      DateColumn& column = dateColumns[e];
      if (!column.isDate) continue;
      const std::string_view text = TrimBlanks(fields.fields[effectCols[e]]);
      Date date;
      DateFormat format = DateFormat::kIso;
      std::string why = ReadDate(text, date, format);
      // The first readable date fixes the column's format. A later date in another format is an
      // error that names the line which set it.
      if (why.empty() && column.format && *column.format != format)
        why = std::string(DateFormatName(format)) + ", while the column's dates are " +
              DateFormatName(*column.format) + " (line " + std::to_string(column.formatLine) +
              "): export the column in one format";
      if (!why.empty()) {
        AddError(diag, "date", where() + "animal " + ShortValue(id) + ", " + records.effects[e].column + " is \"" +
                                   ShortValue(text) + "\": " + why);
        keep = false;
        continue;
      }
      // Only the first kept date sets the format and the effect's date note for the report.
      if (!column.format) {
        column.format = format;
        column.formatLine = lineNumber;
        records.effects[e].dateNote = std::string("dates (") + DateFormatName(format) + ") classed by " +
                                      DateClassingName(settings.dateClassing);
      }
      // dateCode holds this record's class code, which is later used as the level code in place of
      // the raw text. Without seasons, an empty Seasons is passed.
      dateCode[e] = DateClassCode(date, settings.dateClassing, settings.seasons ? *settings.seasons : noSeasons);
    }
    if (!keep) continue;
    // Reads one value; a missing or unreadable one drops the record.
    auto readValue = [&](std::size_t col, const std::string& role, std::size_t& missingCount,
                         std::size_t& unreadableCount, double& value) {
      std::string_view text = fields.fields[col];
      ValueStatus status = ParseReal(text, settings.missingValue, value, settings.decimalSeparator);
      if (status == ValueStatus::kOk) return true;
      const std::string shown = ShortValue(TrimBlanks(text));
      const GroupingLook grouping = status == ValueStatus::kNotNumeric
                                        ? LooksLikeThousandsGrouping(text, settings.decimalSeparator)
                                        : GroupingLook::kNone;
      auto saying = [&] { return where() + "animal " + ShortValue(id) + ", " + role + " is \"" + shown + "\": "; };
      const char* exportAdvice = "remove the thousands grouping in the spreadsheet's export";
      // When the text reads either way, the error offers both remedies; the advice names the other
      // separator from the one set.
      if (grouping == GroupingLook::kAmbiguous) {
        const bool point = settings.decimalSeparator == '.';
        AddError(diag, "thousands grouping",
                 saying() + "both readings are possible, a number with thousands grouping or one with a decimal " +
                     (point ? "comma" : "point") + "; if it is grouped, " + exportAdvice + ", if not, set " +
                     "decimal_separator = " + (point ? "," : ".") + " to read it");
      } else if (grouping == GroupingLook::kGrouped) {
        AddError(diag, "thousands grouping",
                 saying() + "looks like a number with thousands grouping, which is not read (every value from " +
                     "1000 on would be dropped); " + exportAdvice);
      } else if (status == ValueStatus::kNotNumeric && settings.decimalSeparator == '.' &&
                 LooksLikeDecimalComma(text)) {
        AddError(diag, "decimal comma",
                 saying() +
                     "a number with a decimal comma? Set decimal_separator = , to read it (with a point "
                     "such values would be dropped and only the whole numbers kept)");
      }
      (status == ValueStatus::kMissing ? missingCount : unreadableCount)++;
      drop(role + (status == ValueStatus::kMissing ? " is missing" : " is not a number (\"" + shown + "\")"));
      return false;
    };
    for (std::size_t c = 0; c < covariateCols.size() && keep; ++c)
      keep = readValue(covariateCols[c], "covariate " + records.covariateColumns[c], summary.droppedMissingCovariate,
                       summary.droppedBadCovariate, covariateBuffer[c]);
    // With one trait, a missing or unreadable value drops the record.
    if (keep && traitCols.size() == 1) {
      keep = readValue(traitCols[0], "trait " + records.traitColumn, summary.droppedMissingTrait,
                       summary.droppedBadTrait, traitBuffer[0]);
    } else if (keep) {
      // Several traits: a missing observation is written as the missing
      // number; the record goes only when it has none.
      std::size_t missing = 0;
      for (std::size_t t = 0; t < traitCols.size() && keep; ++t) {
        const std::string role = "trait " + records.traitColumns[t];
        double& value = traitBuffer[t];
        // A missing value becomes missingObservation and is counted. A present value goes on
        // through readValue, so an unreadable one still drops the record.
        if (ParseReal(fields.fields[traitCols[t]], settings.missingValue, value, settings.decimalSeparator) ==
            ValueStatus::kMissing) {
          value = settings.missingObservation;
          ++missing;
          continue;
        }
        keep = readValue(traitCols[t], role, summary.droppedMissingTrait, summary.droppedBadTrait, value);
        // A real observation equal to the missing number is an error, because it could not be told
        // apart from a missing one.
        if (keep && value == settings.missingObservation) {
          AddError(diag, "observation equals the missing number",
                   where() + "animal " + std::string(id) + ", " + role + " is " + FormatReal(value) +
                       ", the number data.txt uses for a missing observation; set missing_observation to a number "
                       "no trait takes");
        }
      }
      // For example, with two traits both missing, the record is dropped and counted as a missing
      // trait. With one of the two missing, it is kept and missingObservations grows by 1.
      if (keep && missing == traitCols.size()) {
        ++summary.droppedMissingTrait;
        drop("every trait is missing");
        keep = false;
      }
      if (keep) summary.missingObservations += missing;
    }
    if (!keep) continue;

    // The record is complete: only now do its animal and levels count.
    for (std::size_t e = 0; e < effectCols.size(); ++e) {
      std::string_view code = dateColumns[e].isDate ? std::string_view(dateCode[e])
                                                    : TrimBlanks(fields.fields[effectCols[e]]);
      LevelIndex& index = levelIndex[e];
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
      levelBuffer[e] = level;
    }
    // The animal's register index. Its first kept record sets firstDataLine and adds it once to
    // recordedAnimals.
    std::uint32_t animal = RegisterAnimal(animals, id);
    AnimalInfo& info = animals.info[animal];
    if (info.recordCount++ == 0) {
      info.firstDataLine = lineNumber;
      records.recordedAnimals.push_back(animal);
    }
    // The values are appended together, which keeps every array in step at its stride.
    records.animal.push_back(animal);
    records.levels.insert(records.levels.end(), levelBuffer.begin(), levelBuffer.end());
    records.covariates.insert(records.covariates.end(), covariateBuffer.begin(), covariateBuffer.end());
    records.trait.insert(records.trait.end(), traitBuffer.begin(), traitBuffer.end());
  }
  // A header without records is a table without records, as an empty file
  // is; reported as such rather than as "only 0 kept records".
  if (summary.linesRead == 0)
    throw UserError(file.path + ": the data table has no records (only a header line): give one record per line");

  // Turns the 0-based first-appearance indexes into 1-based sorted numbers. Starting at e and
  // stepping by the effect count visits every record's e-th level; with 2 effects, e = 1 visits 1,
  // 3, 5 and so on.
  for (std::size_t e = 0; e < effectCols.size(); ++e) {
    std::vector<std::uint32_t> newNumber = SortLevels(records.effects[e]);
    const std::size_t stride = effectCols.size();
    for (std::size_t r = e; r < records.levels.size(); r += stride) records.levels[r] = newNumber[records.levels[r]];
  }
  return summary;
}

void CheckModelColumns(const RecordSet& records, const std::string& dataPath, Diagnostics& diag) {
  const std::size_t kept = records.trait.size();
  for (std::size_t e = 0; e < records.effects.size(); ++e) {
    const auto& effect = records.effects[e];
    // A single level is a warning only, since it merely adds to the mean.
    if (effect.codes.size() == 1)
      AddWarning(diag, "single level",
                 dataPath + ": fixed effect " + effect.column + " has a single level (\"" + effect.codes.front() +
                     "\") in the kept records: it only adds to the mean");
    // Fewer than two records per level on average (from 20 records on):
    // the levels can hardly be told from the animals and their errors.
    if (kept >= kManyLevelsFromRecords && effect.codes.size() > 1 && 2 * effect.codes.size() > kept) {
      Date date;
      DateFormat format = DateFormat::kIso;
      // Only an effect not already classed as dates, whose first code reads as a date, gets the
      // advice to give it as a date column.
      const bool dates = effect.dateNote.empty() && ReadDate(effect.codes.front(), date, format).empty();
      AddWarning(diag, "levels near records",
                 dataPath + ": fixed effect " + effect.column + " has " + std::to_string(effect.codes.size()) +
                     " levels for " + std::to_string(kept) +
                     " kept records: a level's effect rests on one or two records; is it an identifier or a raw "
                     "date? " +
                     (dates ? std::string("Its values read as dates (") + DateFormatName(format) +
                                  "): give dates = " + effect.column +
                                  " to class them by year, year-season or year-month (date_classes)"
                            : "Leave it out, or group its levels into larger classes"));
    }
  }
  const std::size_t n = RecordCount(records);
  // Each record's value is compared with record 0's, stopping at the first difference. With no
  // records there is nothing to check.
  for (std::size_t c = 0; c < records.covariateCount; ++c) {
    if (n == 0) break;
    const double first = records.covariates[c];
    bool constant = true;
    for (std::size_t r = 1; r < n && constant; ++r)
      constant = records.covariates[r * records.covariateCount + c] == first;
    // An error rather than a warning, so a constant covariate stops the files from being written.
    if (constant)
      AddError(diag, "constant covariate",
               dataPath + ": covariate " + records.covariateColumns[c] + " is " + FormatReal(first) +
                   " in every kept record: its regression cannot be estimated, leave it out of the model");
  }
}

}  // namespace prep
