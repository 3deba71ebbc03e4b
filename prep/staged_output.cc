#include "staged_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "prep_error.h"

namespace prep {
namespace {

std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

void remove_all(const std::vector<std::string>& paths) {
  for (const auto& path : paths) std::remove(path.c_str());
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
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string final_path = join(folder, files[k].name);
    if (std::rename(temps[k].c_str(), final_path.c_str()) != 0) {
      int err = errno;
      remove_all(temps);
      throw PrepError("cannot rename " + temps[k] + " to " + final_path + ": " + std::strerror(err));
    }
  }
}

}  // namespace prep
