// Writes the outputs of a preparation into one folder so that they replace
// the earlier ones together or not at all (see formats/atomic_file.h: the
// earlier files are put back when any write or rename fails).
#pragma once

#include <string>
#include <vector>

namespace prep {

struct OutputFile {
  std::string name;  // file name inside the folder
  std::string content;
};

// Creates `folder` when missing (UserError on failure); throws UserError
// naming the file when one cannot be written or put in place.
void WriteIntoFolder(const std::string& folder, const std::vector<OutputFile>& files);

// Throws UserError before anything is read or written when one of the files
// would land on one of the `inputs` (an output folder holding the tables
// read, --out naming an input).
void CheckOutputsApart(const std::string& folder, const std::vector<std::string>& names,
                       const std::vector<std::string>& inputs);

}  // namespace prep
