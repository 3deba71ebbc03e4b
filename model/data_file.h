#pragma once
// Reading "data.txt": one record per observation, in file order, each the
// animal number, one level per fixed effect, one value per covariate and the
// observation, in free format.
#include <istream>
#include <ostream>
#include <string>

#include "model/run_settings.h"
#include "model/storage.h"

// Reads exactly ndata records from `in` (named `name` in messages) into
// `records`, fresh from CreateDataRecords, and forms the covariate means and
// the effect bound. Throws UserError naming the file, line, record and field
// for a missing or unreadable value and for an animal number whose equation
// positions would not be its own (outside 1 .. nanimdata, or its two
// positions those of two animals). Levels outside 1 .. nlev are kept
// (they code as zeros) and reported once on `warnings`.
void ReadDataFile(std::istream& in, const std::string& name, const RunSettings& settings, const DerivedCounts& counts,
                  DataRecords& records, std::ostream& warnings);

// Mean plus ten standard deviations of the observations, from their running
// sum S and sum of squares Q: (Q - S*S/n) / (n - 1) is the variance, taken
// as 0 when rounding makes it slightly negative.
double EffectBoundFromSums(double sum, double sumOfSquares, std::int32_t ndata);
