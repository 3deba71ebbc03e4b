/*
 * Writes the content to a temporary file, then renames it onto the target path. On any failure it
 * removes the temporary file and throws InputError naming the path.
 */
#include "atomic_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "input_error.h"

namespace repgibbs::summary {

void write_file_atomically(const std::string& path, const std::string& content) {
  // The process id in the suffix stops two processes that write the same path from sharing one
  // temporary file.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw InputError(path + ": cannot write the file (does the folder exist and is it writable?)");
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw InputError(path + ": cannot write the file: " + error.message());
  }
}

}  // namespace repgibbs::summary
