#include <iostream>
#include <string>
#include <vector>

#include "summary_tool.h"

int main(int argc, char** argv) {
  return summary::RunSummaryTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
