#pragma once
// Column labels of "Results.txt": "ef<i>lev<j>" for every level of every
// fixed effect, then "cov<k>" with k right-aligned in 2 characters. A number
// of 100 or more does not fit its field and shows as "**".
#include <cstdint>
#include <string>
#include <vector>

#include "model/run_settings.h"

inline constexpr std::size_t kLabelWidth = 10;

std::string LevelLabel(std::int32_t effect, std::int32_t level);
std::string CovariateLabel(std::int32_t covariate);

// Writes the labels, one per line, to the scratch file `scratchPath`, reads
// nlabel lines back (each cut or blank-filled to 10 characters) and deletes
// the file, which never outlives this call, whatever it held before.
std::vector<std::string> BuildLabels(const RunSettings& settings, std::int32_t nlabel, const std::string& scratchPath);

// The header line: ITER, VE, RSD, VA, VPe, MEAN in their fixed fields, then
// two blanks and, for every label, two blanks and its 10 characters.
std::string HeaderLine(const std::vector<std::string>& labels);
