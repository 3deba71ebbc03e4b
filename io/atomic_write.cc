/*
 * Writes the text to a sibling ".partial" file and renames it over the target, so the target
 * changes only by one whole rename.
 */
#include "io/atomic_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error) {
  const std::string temporary = path + ".partial";
  {
    std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
    out.write(text.data(), std::streamsize(text.size()));
    // A failed write is caught here, before any rename, and the temporary is removed.
    if (!out.flush()) {
      *error = std::strerror(errno);
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    *error = std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
