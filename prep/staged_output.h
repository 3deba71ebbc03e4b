// Writes a set of files so that they replace the earlier ones together or
// not at all: each goes to a temporary file in the target folder first;
// only when all are written completely are the earlier files kept under a
// second name and the new ones renamed into place. When a write or a rename fails
// (a full disk, a folder or an immutable file in the way) the temporary
// files go and the earlier outputs are put back as they were.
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

// Throws PrepError before anything is read or written when one of the files
// would land on one of the `inputs` (an output folder holding the tables
// read, --out naming an input).
void check_outputs_apart(const std::string& folder, const std::vector<std::string>& names,
                         const std::vector<std::string>& inputs);

}  // namespace prep
