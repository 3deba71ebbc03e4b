// A whole text file held in memory and walked line by line with line
// numbers, so that every message can point at the line it is about.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace prep {

struct TextFile {
  std::string path;
  std::string content;
};

// Reads the file; throws UserError naming the path when it cannot, and when
// it is UTF-16 text or its lines end with a carriage return alone.
TextFile ReadTextFile(const std::string& path);

// Walks the lines of a text: strips a UTF-8 byte order mark at the start
// and a carriage return at each line end (files saved on Windows).
struct LineCursor {
  std::string_view text;
  std::size_t position = 0;
  std::size_t lineNumber = 0;  // number of the line last returned, from 1
};

LineCursor StartLines(std::string_view text);
bool NextLine(LineCursor& cursor, std::string_view& line);

// After a line whose quoted cell is still open at its end: passes over the
// lines that continue the cell, up to the one whose quote closes it (an odd
// number of quotes on a line; a doubled quote inside the cell counts twice).
void SkipRestOfQuotedCell(LineCursor& cursor);

}  // namespace prep
