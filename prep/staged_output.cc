/*
 * Writes a preparation's outputs into one folder, and before that refuses any output path that
 * lands on an input. WriteIntoFolder creates the folder, joins each name onto it and passes all
 * files in one call to WriteFilesTogether. CheckOutputsApart builds the same joined paths and
 * compares each with every input through SameFile.
 */
#include "staged_output.h"

#include <filesystem>

#include "formats/atomic_file.h"
#include "io/input_paths.h"
#include "io/user_error.h"

namespace prep {

void WriteIntoFolder(const std::string& folder, const std::vector<OutputFile>& files) {
  std::error_code ec;
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    if (ec) throw UserError("cannot create output folder " + folder + ": " + ec.message());
  }
  std::vector<FileContent> contents;
  // With an empty folder, path("") / name is just the name, so the files are written relative to
  // the working directory.
  for (const OutputFile& file : files) contents.push_back({std::filesystem::path(folder) / file.name, file.content});
  WriteFilesTogether(contents);
}

void CheckOutputsApart(const std::string& folder, const std::vector<std::string>& names,
                       const std::vector<std::string>& inputs) {
  for (const std::string& name : names) {
    // Built the same way WriteIntoFolder places a file, so the check compares the path that will
    // really be written; empty input entries are skipped below.
    const std::string output = folder.empty() ? name : folder + "/" + name;
    for (const std::string& input : inputs) {
      if (!input.empty() && SameFile(output, input))
        throw UserError("the output " + output + " is the input " + input +
                        ": writing it would overwrite a file it is made from; choose another output folder or "
                        "file");
    }
  }
}

}  // namespace prep
