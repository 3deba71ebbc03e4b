#pragma once
// Text placed in the HTML report.
#include <string>

namespace summary {

// &, <, >, ' and " as entities, so that file names and labels show as written.
std::string EscapeHtml(const std::string& text);

}  // namespace summary
