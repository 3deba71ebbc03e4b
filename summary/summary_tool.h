#pragma once
// The whole tool behind main(): parse arguments, summarise, write outputs.
#include <ostream>
#include <string>
#include <vector>

namespace summary {

// Returns the exit status: 0 done, 1 input or output error, 2 wrong
// command line. Messages go to `err`, the table to `out`.
// Every parameter is summarised in working arrays of the size of its draws,
// freed and taken again for the next one. The C library would hand arrays
// this large back to the system and fault fresh pages in for the next, which
// took half the time of a summary of 4 x 50 000 draws; this keeps them in
// the process instead (up to 32 MB each; the peak memory is unchanged).
// Called once, at the start of the program.
void KeepFreedMemoryForReuse();

int RunSummaryTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace summary
