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
  std::string column;               // header name
  std::vector<std::string> codes;   // by level number - 1, after sorting
  std::vector<std::size_t> records; // records per level
};

struct RecordSet {
  std::size_t effect_count = 0;
  std::size_t covariate_count = 0;
  std::vector<std::uint32_t> animal;   // register index, per record
  std::vector<std::uint32_t> levels;   // level number (1..), effect_count per record
  std::vector<double> covariates;      // covariate_count per record
  std::vector<double> trait;
  std::vector<FixedEffectLevels> effects;
  std::vector<std::string> covariate_columns;
  std::string trait_column;
  std::vector<std::uint32_t> recorded_animals;  // register indexes, by first record
};

struct DataReadSummary {
  Separator separator = Separator::whitespace;
  std::size_t lines_read = 0;  // records in the file, header excluded
  std::size_t dropped_missing_animal = 0;
  std::size_t dropped_missing_level = 0;
  std::size_t dropped_missing_trait = 0;
  std::size_t dropped_bad_trait = 0;
  std::size_t dropped_missing_covariate = 0;
  std::size_t dropped_bad_covariate = 0;
  std::size_t dropped_total() const {
    return dropped_missing_animal + dropped_missing_level + dropped_missing_trait + dropped_bad_trait +
           dropped_missing_covariate + dropped_bad_covariate;
  }
};

// Reads every record; levels of each effect are numbered 1..n in sorted
// order of their codes (numerically when all codes are numbers).
DataReadSummary read_records(const TextFile& file, const PrepSettings& settings,
                             AnimalRegister& animals, RecordSet& records, Diagnostics& diag);

// Warnings for single-level effects, errors for constant covariates.
void check_model_columns(const RecordSet& records, const std::string& data_path, Diagnostics& diag);

// Sorting rule for level codes: numeric codes by value, otherwise by text.
bool level_code_less(const std::string& a, const std::string& b);

}  // namespace prep
