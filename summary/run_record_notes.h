#pragma once
// What the run.json beside the results files says about the runs
// themselves: a run that has not finished (still going, or killed) or that
// failed gives rows that look like a finished chain, and a chain file that
// the record lists may be missing from the run's folder.
#include <string>
#include <vector>

namespace summary {

// One note per run record that calls for one; none without records.
std::vector<std::string> RunRecordNotes(const std::vector<std::string>& resultFiles);

}  // namespace summary
