// Reads the breeder's data table: one record per line, with the animal, the
// class of each fixed effect, the covariates and the trait. Records with a
// missing or unreadable value are dropped and counted, never filled in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "animal_register.h"
#include "diagnostics.h"
#include "prep_settings.h"
#include "text_file.h"

namespace prep {

struct FixedEffectLevels {
  std::string column;                // header name
  std::vector<std::string> codes;    // by level number - 1, after sorting
  std::vector<std::size_t> records;  // records per level
  // For a column of dates: how they were read and classed, for the report
  // ("dates (dd.mm.yyyy) classed by year-season"); empty otherwise.
  std::string dateNote;
};

struct RecordSet {
  std::size_t effectCount = 0;
  std::size_t covariateCount = 0;
  std::vector<std::uint32_t> animal;  // register index, per record
  std::vector<std::uint32_t> levels;  // level number (1..), effectCount per record
  std::vector<double> covariates;     // covariateCount per record
  std::size_t traitCount = 1;
  std::vector<double> trait;  // traitCount per record (the missing number for a missing one)
  std::vector<FixedEffectLevels> effects;
  std::vector<std::string> covariateColumns;
  std::string traitColumn;  // the trait columns' names, blank-separated
  std::vector<std::string> traitColumns;
  std::vector<std::uint32_t> recordedAnimals;  // register indexes, by first record
};

struct DataReadSummary {
  Separator separator = Separator::kWhitespace;
  std::size_t linesRead = 0;  // records in the file, header excluded
  std::size_t droppedMissingAnimal = 0;
  std::size_t droppedMissingLevel = 0;
  std::size_t droppedMissingTrait = 0;
  std::size_t droppedBadTrait = 0;
  std::size_t missingObservations = 0;  // with several traits: cells written as missing
  std::size_t droppedMissingCovariate = 0;
  std::size_t droppedBadCovariate = 0;
  std::size_t DroppedTotal() const {
    return droppedMissingAnimal + droppedMissingLevel + droppedMissingTrait + droppedBadTrait +
           droppedMissingCovariate + droppedBadCovariate;
  }
};

// Records kept.
inline std::size_t RecordCount(const RecordSet& records) { return records.animal.size(); }

// Reads every record; levels of each effect are numbered 1..n in sorted
// order of their codes (numerically when all codes are numbers).
DataReadSummary ReadRecords(const TextFile& file, const PrepSettings& settings, AnimalRegister& animals,
                            RecordSet& records, Diagnostics& diag);

// Warnings for single-level effects and for effects with nearly as many
// levels as records (an identifier or a raw date?), errors for constant
// covariates.
void CheckModelColumns(const RecordSet& records, const std::string& dataPath, Diagnostics& diag);

// Sorting rule for level codes: numeric codes by value, otherwise by text.
bool LevelCodeLess(const std::string& a, const std::string& b);

}  // namespace prep
