#pragma once
// Where the chains given to the summary come from, from the run.json that
// repgibbs writes beside each results file: chains read from different
// inputs are not chains of one model, and chains that draw the same random
// numbers are not independent, which R-hat cannot see (two chains started
// from seeds 96761279 and 777 of the classic generator share 6e8 numbers
// in a default run at 10^5 animals and are correlated about 0.9).
#include <string>
#include <vector>

#include "draw_set.h"

namespace summary {

// One note per problem found; none when the records are missing or agree.
std::vector<std::string> ChainOriginNotes(const std::vector<std::string>& resultFiles);

// A note when the run records beside the Solutions file and beside the first
// results file name different inputs: the breeding values are then of
// another run's data than the chains. Empty when they agree or one is missing.
std::string SolutionsOriginNote(const std::string& solutionsFile, const std::string& firstResults);

// A note for each chain whose draws are those of an earlier one, bit for bit:
// the same file given twice, or a copy of it. They are one chain counted
// twice, and R-hat comparing them says nothing.
std::vector<std::string> CopiedChainNotes(const DrawSet& draws);

}  // namespace summary
