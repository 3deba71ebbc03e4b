#pragma once
// Command-line options of repgibbs-summary.
#include <string>
#include <vector>

#include "draw_set.h"

namespace repgibbs::summary {

struct CommandLine {
  std::vector<std::string> result_files;  // one Results.txt per chain
  DrawSelection selection;
  std::string csv_path;   // empty: no CSV
  std::string html_path;  // empty: no HTML
  bool help = false;
  bool version = false;
};

// Throws InputError naming the offending argument.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

const char* usage_text();

}  // namespace repgibbs::summary
