#pragma once
// The whole tool behind main(): parse arguments, summarise, write outputs.
#include <ostream>
#include <string>
#include <vector>

namespace summary {

// Returns the exit status: 0 done, 1 input or output error, 2 wrong
// command line. Messages go to `err`, the table to `out`.
int RunSummaryTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace summary
