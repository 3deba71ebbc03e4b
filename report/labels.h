#pragma once
// The column labels of this run's "Results.txt" (see formats/results_layout.h
// for the labels themselves and the header line).
#include <cstdint>
#include <string>
#include <vector>

#include "formats/results_layout.h"
#include "model/run_settings.h"

// Writes the labels, one per line, to the scratch file `scratchPath`, reads
// nlabel lines back (each cut or blank-filled to 10 characters) and deletes
// the file, which never outlives this call, whatever it held before.
std::vector<std::string> BuildLabels(const RunSettings& settings, std::int32_t nlabel, const std::string& scratchPath);
