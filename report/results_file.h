#pragma once
// Rows of "Results.txt" and the console line of each cycle.
#include <cstdint>
#include <string>
#include <vector>

#include "sampler/model_inputs.h"

// The saved-sample number in 8 characters, then VE, RSD = sqrt(VE), VA, VPe,
// the variance of each random effect and report(1 .. nrep), each in 12
// characters with 4 decimals.
std::string ResultsRow(std::int64_t sample, const VarianceComponents& vc, const std::vector<double>& report);

// The characters of every such row (without its line end), for `nrep`
// values of the report vector and `randomEffects` random effects.
std::size_t ResultsRowLength(std::int32_t nrep, std::size_t randomEffects = 0);

// The cycle number in 8 characters, then VE, VA, VPe and the variance of each
// random effect in 12 with 4 decimals.
std::string CycleLine(std::int64_t cycle, const VarianceComponents& vc);
