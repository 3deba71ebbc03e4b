#pragma once
// What a chain's state shows, one trait or several (sampler/chain_state.h):
// the console line of a cycle, the row of a saved cycle in its results file,
// its "Solutions" table and the end-of-run summary. The chains' runner and
// the run write them through here, whatever the model.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/equation_layout.h"
#include "model/run_settings.h"
#include "sampler/chain_state.h"

std::string ChainCycleLine(const ChainState& state);
std::string ChainResultsRow(std::int64_t sample, const ChainState& state);
// The table of the saved cycles' moments; `nsaved` > 0.
std::string ChainSolutionsTable(const EquationLayout& layout, const ChainState& state, std::int32_t nsaved);
// `randomEffects`: the numbers of the random effects, in the order of the
// state's variances (empty without them).
void WriteChainSummary(std::ostream& out, const ChainState& state, const DerivedCounts& counts, std::int32_t lag,
                       const std::vector<std::int32_t>& randomEffects);
