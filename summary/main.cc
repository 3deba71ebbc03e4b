/*
 * Runs three process-wide setup calls, then the summary tool on the arguments after the program
 * name. The tool's return value becomes the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "io/standard_output.h"
#include "io/write_limits.h"
#include "summary_tool.h"

int main(int argc, char** argv) {
  FailWritesPastTheFileSizeLimit();
  summary::KeepFreedMemoryForReuse();
  CheckStandardOutputAtExit("repgibbs-summary");
  return summary::RunSummaryTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
