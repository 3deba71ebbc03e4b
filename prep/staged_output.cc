#include "staged_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "io/input_paths.h"
#include "prep_error.h"

namespace prep {
namespace {

std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

void remove_all(const std::vector<std::string>& paths) {
  for (const auto& path : paths)
    if (!path.empty()) std::remove(path.c_str());
}

}  // namespace

void write_files_together(const std::string& folder, const std::vector<OutputFile>& files) {
  std::error_code ec;
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    if (ec) throw PrepError("cannot create output folder " + folder + ": " + ec.message());
  }
  std::vector<std::string> temps;
  const std::string suffix = ".tmp" + std::to_string(::getpid());
  for (const auto& file : files) {
    const std::string final_path = join(folder, file.name);
    const std::string temp_path = join(folder, "." + file.name + suffix);
    temps.push_back(temp_path);
    std::FILE* handle = std::fopen(temp_path.c_str(), "wb");
    if (!handle) {
      int err = errno;
      remove_all(temps);
      throw PrepError("cannot write " + final_path + ": " + std::strerror(err));
    }
    bool ok = std::fwrite(file.content.data(), 1, file.content.size(), handle) == file.content.size();
    ok = std::fflush(handle) == 0 && ok;
    int err = errno;
    ok = std::fclose(handle) == 0 && ok;
    if (!ok) {
      remove_all(temps);
      throw PrepError("cannot write " + final_path + " completely: " + std::strerror(err) +
                      " (nothing was written)");
    }
  }
  // Switch: keep the old outputs under a second name (a hard link, so that
  // each name always holds a whole file, old or new), rename the new ones
  // into place, and on any failure put every old one back.
  const std::string old_suffix = ".old" + std::to_string(::getpid());
  std::vector<std::string> finals, backups(files.size());
  std::vector<bool> moved(files.size(), false);  // backup made by renaming: the name is empty
  for (const auto& file : files) finals.push_back(join(folder, file.name));
  std::size_t placed = 0;
  auto roll_back = [&](const std::string& failure) {
    std::string not_restored;
    for (std::size_t k = 0; k < files.size(); ++k) {
      const bool replaced = k < placed || moved[k];
      if (backups[k].empty()) {
        if (k < placed) std::remove(finals[k].c_str());
      } else if (!replaced) {
        std::remove(backups[k].c_str());
      } else if (std::rename(backups[k].c_str(), finals[k].c_str()) != 0) {
        not_restored += " " + backups[k];
      }
    }
    remove_all(temps);
    throw PrepError(failure + (not_restored.empty()
                                   ? " (nothing was changed: the earlier outputs are as they were)"
                                   : "; the earlier outputs could not all be put back, they are kept as" +
                                         not_restored));
  };
  for (std::size_t k = 0; k < files.size(); ++k) {
    std::error_code status_error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(finals[k], status_error))) continue;
    const std::string backup = join(folder, "." + files[k].name + old_suffix);
    std::remove(backup.c_str());
    if (::link(finals[k].c_str(), backup.c_str()) != 0) {
      // No hard links here (or an immutable file): move it aside instead.
      if (std::rename(finals[k].c_str(), backup.c_str()) != 0)
        roll_back("cannot set the earlier " + finals[k] + " aside: " + std::strerror(errno));
      moved[k] = true;
    }
    backups[k] = backup;
  }
  for (; placed < files.size(); ++placed) {
    if (std::rename(temps[placed].c_str(), finals[placed].c_str()) != 0)
      roll_back("cannot rename " + temps[placed] + " to " + finals[placed] + ": " + std::strerror(errno));
  }
  remove_all(backups);
}

void check_outputs_apart(const std::string& folder, const std::vector<std::string>& names,
                         const std::vector<std::string>& inputs) {
  for (const std::string& name : names) {
    const std::string output = folder.empty() ? name : folder + "/" + name;
    for (const std::string& input : inputs) {
      if (!input.empty() && SameFile(output, input))
        throw PrepError("the output " + output + " is the input " + input +
                        ": writing it would overwrite the table it is made from; choose another output folder or "
                        "file");
    }
  }
}

}  // namespace prep
