#include "text_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "io/file_error.h"
#include "io/input_paths.h"
#include "io/user_error.h"

namespace prep {

namespace {

// Two kinds of text that would read as one garbled line, named as such:
// UTF-16 (a zero byte beside every Latin letter, as the "Unicode text"
// export of a spreadsheet writes it) and lines ended by a carriage return
// alone (old Mac files).
void CheckLineEncoding(const TextFile& file) {
  const std::string_view start = std::string_view(file.content).substr(0, 4096);
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF") || start.find('\0') != std::string_view::npos)
    throw UserError(FileOnly(file.path) +
                    "the file is UTF-16 text (two bytes a character, as a spreadsheet's \"Unicode text\" export "
                    "writes it); save or export it as UTF-8 (\"CSV UTF-8\") or plain text");
  const std::size_t carriageReturn = file.content.find('\r');
  if (file.content.find('\n') == std::string::npos && carriageReturn != std::string::npos &&
      carriageReturn + 1 < file.content.size())
    throw UserError(FileOnly(file.path) +
                    "its lines end with a carriage return alone (old Mac line ends), so it reads as one line; save "
                    "it with Windows or Unix line ends");
}

}  // namespace

TextFile ReadTextFile(const std::string& path) {
  TextFile file;
  file.path = path;
  // A directory would open and then fail to read, so it is refused first.
  std::FILE* handle = DirectoryProblem(path).empty() ? std::fopen(path.c_str(), "rb") : nullptr;
  if (!handle) throw UserError(CannotOpen(path));
  if (std::fseek(handle, 0, SEEK_END) == 0) {
    long size = std::ftell(handle);
    if (size > 0) file.content.reserve(static_cast<std::size_t>(size));
    std::fseek(handle, 0, SEEK_SET);
  }
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, handle)) > 0) file.content.append(buffer, got);
  bool failed = std::ferror(handle) != 0;
  std::fclose(handle);
  if (failed) throw UserError("error while reading " + path);
  CheckLineEncoding(file);
  return file;
}

LineCursor StartLines(std::string_view text) {
  LineCursor cursor;
  cursor.text = text;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") cursor.position = 3;
  return cursor;
}

bool NextLine(LineCursor& cursor, std::string_view& line) {
  if (cursor.position >= cursor.text.size()) return false;
  const char* begin = cursor.text.data() + cursor.position;
  std::size_t remaining = cursor.text.size() - cursor.position;
  const void* newline = std::memchr(begin, '\n', remaining);
  std::size_t length = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - begin) : remaining;
  cursor.position += length + (newline ? 1 : 0);
  ++cursor.lineNumber;
  line = std::string_view(begin, length);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

void SkipRestOfQuotedCell(LineCursor& cursor) {
  std::string_view line;
  while (NextLine(cursor, line))
    if (std::count(line.begin(), line.end(), '"') % 2 != 0) return;
}

}  // namespace prep
