#pragma once
// The layout of "Results.txt", written by repgibbs and read by
// repgibbs-summary: a header line, then one row per saved sample with the
// sample number in 8 characters and every value in 12 with 4 decimals
// (asterisks when it does not fit).
//
// The header names ITER, VE, RSD, VA, VPe, Vef<K> for each random effect K
// (none by default) and MEAN, then one label per level
// of every fixed effect ("ef<i>lev<j>") and per covariate ("cov<k>", k
// right-aligned in 2 characters), each in 10 characters after two blanks. A
// number of 100 or more does not fit its field and shows as "**"; a reader
// recovers it from the label's position, since the labels run through the
// levels of each effect in order, then the covariates.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kIterWidth = 8;
inline constexpr int kValueWidth = 12;
inline constexpr int kValueDecimals = 4;
inline constexpr std::size_t kLabelWidth = 10;

// As printed in the header: "ef1lev7", "ef1lev**", "cov 3", "cov**".
std::string LevelLabel(std::int32_t effect, std::int32_t level);
std::string CovariateLabel(std::int32_t covariate);

// The full names a reader gives those columns, with every number spelled
// out and no blank: "ef1lev150", "cov3". repgibbs-prep's level map uses them.
std::string LevelName(std::int64_t effect, std::int64_t level);
std::string CovariateName(std::int64_t covariate);

// The header line: ITER, VE, RSD, VA, VPe in their fixed fields, the
// variance of each random effect ("Vef<K>", K in `randomEffects`)
// right-aligned in 12 characters, MEAN in its field, then two blanks and, for
// every label, two blanks and its 10 characters. A row has the values in the
// same order: VE, RSD, VA, VPe, each Vef<K>, the mean, the labelled columns.
std::string HeaderLine(const std::vector<std::string>& labels, const std::vector<std::int32_t>& randomEffects = {});

// A run with several traits (--traits) writes ITER and then every column's
// full name (VE_1, CE_1_2, ..., MEAN_1, ef1lev1_1, ...; formats/trait_labels.h)
// right-aligned over its field; the rows are laid out as above.

// One "Results.txt" as read back.
struct ResultsTable {
  std::string path;
  // VE, RSD, VA, VPe, the Vef<K> of any random effects, MEAN, then the full
  // names of the labelled columns.
  std::vector<std::string> columnNames;
  // columns[j][row]; NaN marks a value printed as asterisks (too wide).
  std::vector<std::vector<double>> columns;
  // Line number (1-based) in the file of each row, for messages.
  std::vector<std::size_t> rowLines;
  // Things the reader skipped and the reader of the summary should know.
  std::vector<std::string> notes;
};

// Throws UserError naming the file, line and field when the text does not
// have the layout above; `path` is used in messages only.
ResultsTable ParseResultsText(const std::string& text, const std::string& path);

// Same, reading the file first.
ResultsTable ReadResultsFile(const std::string& path);
