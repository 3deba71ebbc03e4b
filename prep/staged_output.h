// Writes a set of files so that they appear together or not at all: each
// goes to a temporary file in the target folder first, and only when all
// are written completely are they renamed over the final names. A failed
// write removes its temporary files and leaves earlier outputs untouched.
#pragma once

#include <string>
#include <vector>

namespace prep {

struct OutputFile {
  std::string name;     // file name inside the folder
  std::string content;
};

// Creates `folder` when missing; throws PrepError naming the file on failure.
void write_files_together(const std::string& folder, const std::vector<OutputFile>& files);

}  // namespace prep
