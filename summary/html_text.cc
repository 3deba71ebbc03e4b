/*
 * Copies text byte by byte, replacing the five characters HTML treats specially with entities. The
 * result can then sit in element text or in either kind of quoted attribute.
 */
#include "html_text.h"

namespace summary {

std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

}  // namespace summary
