#pragma once
// A run directory on the command line stands for every chain of that run:
// its "Results.txt" (chain 1) and the "Results.chain<k>.txt" that
// repgibbs --chains wrote beside it, in chain order.
#include <string>
#include <vector>

namespace summary {

// Replaces each directory among `operands` by its chains' result files;
// other operands stay as they are. Throws UserError for a directory without
// "Results.txt".
std::vector<std::string> ExpandRunDirectories(const std::vector<std::string>& operands);

}  // namespace summary
