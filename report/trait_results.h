#pragma once
// What a run with several traits writes: the header and rows of
// "Results.txt", the console line of each cycle and the end-of-run summary.
//
// Results.txt: "ITER" in 8 characters, then every column's name
// right-aligned in 12 (a name of 12 characters or more after one blank):
// the upper triangles of R0, G0 and P0 (formats/trait_labels.h), then for
// each trait its report vector (MEAN_t, ef<i>lev<j>_t for every level of
// every fixed effect, cov<k>_t). Each row: the saved-sample number in 8
// characters, then the values in 12 with 4 decimals, asterisks when too wide.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/equation_layout.h"
#include "model/run_settings.h"
#include "sampler/trait_covariances.h"

// The names of the columns after ITER.
std::vector<std::string> TraitColumnNames(const EquationLayout& layout, int traits);

std::string TraitHeaderLine(const std::vector<std::string>& names);

// `report` holds the report vectors of the traits one after the other:
// trait t (0-based) at t * nrep + 1 .. (t + 1) * nrep.
std::string TraitResultsRow(std::int64_t sample, const TraitCovariances& c, const std::vector<double>& report);

// The length of such a row (without its line end) for `traits` traits of
// `nrep` report values each.
std::size_t TraitResultsRowLength(std::int32_t nrep, int traits);

// The cycle number in 8 characters, then VE_t, VA_t and VPe_t of each trait
// in 12 with 4 decimals.
std::string TraitCycleLine(std::int64_t cycle, const TraitCovariances& c);

// The posterior means of every variance and covariance (one line each,
// " VE_1 = ..." in the free form of the single-trait summary, "no saved
// samples" when there are none), then the sweeps run, the burn-in sweeps,
// the saved samples and the lag.
void WriteTraitSummary(std::ostream& out, const TraitCovariances& sums, const DerivedCounts& counts, std::int32_t lag);
