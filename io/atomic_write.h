#pragma once
// Writing a whole file so that readers see the old one or the complete new
// one, never a part: the text goes to "<path>.partial", which is renamed
// over `path` only when it is written completely.
#include <string>
#include <string_view>

// Returns false with the reason in `*error` (and no ".partial" left
// behind) when the file cannot be written or renamed.
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error);
