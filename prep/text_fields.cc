#include "text_fields.h"

#include <charconv>
#include <cmath>

namespace prep {

std::optional<Separator> parse_separator_name(std::string_view name) {
  if (name == "auto" || name == "automatic") return Separator::automatic;
  if (name == "comma" || name == ",") return Separator::comma;
  if (name == "semicolon" || name == ";") return Separator::semicolon;
  if (name == "tab") return Separator::tab;
  if (name == "whitespace" || name == "blank" || name == "space") return Separator::whitespace;
  return std::nullopt;
}

const char* separator_name(Separator separator) {
  switch (separator) {
    case Separator::automatic: return "auto";
    case Separator::comma: return "comma";
    case Separator::semicolon: return "semicolon";
    case Separator::tab: return "tab";
    case Separator::whitespace: return "whitespace";
  }
  return "?";
}

Separator detect_separator(std::string_view first_line) {
  // Marks inside "quoted" names ("Betrieb, Jahr") separate nothing.
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : first_line) {
    if (c == '"') quoted = !quoted;
    else if (!quoted) {
      commas += c == ',';
      semicolons += c == ';';
      tabs += c == '\t';
    }
  }
  if (commas > 0 && commas >= semicolons && commas >= tabs) return Separator::comma;
  if (semicolons > 0 && semicolons >= tabs) return Separator::semicolon;
  if (tabs > 0) return Separator::tab;
  return Separator::whitespace;
}

std::string_view trim_blanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

bool is_blank_line(std::string_view line) { return trim_blanks(line).empty(); }

namespace {

void split_whitespace(std::string_view line, LineFields& out) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == n) break;
    std::size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    out.fields.push_back(line.substr(start, i - start));
  }
}

void split_delimited(std::string_view line, char delimiter, LineFields& out) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || (line[i] == '\t' && delimiter != '\t'))) ++i;
    if (i < n && line[i] == '"') {
      // Quoted field: runs to the closing quote; "" stands for one quote.
      std::size_t start = ++i;
      bool doubled = false;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            doubled = true;
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      std::string_view raw = line.substr(start, i - start);
      if (doubled) {
        std::string text;
        for (std::size_t k = 0; k < raw.size(); ++k) {
          text += raw[k];
          if (raw[k] == '"') ++k;
        }
        out.unescaped.push_back(std::move(text));
        out.fields.push_back(out.unescaped.back());
      } else {
        out.fields.push_back(raw);
      }
      if (i < n) ++i;  // closing quote
      while (i < n && line[i] != delimiter) ++i;
    } else {
      std::size_t start = i;
      while (i < n && line[i] != delimiter) ++i;
      out.fields.push_back(trim_blanks(line.substr(start, i - start)));
    }
    if (i >= n) break;
    ++i;  // delimiter
  }
}

}  // namespace

void split_line(std::string_view line, Separator separator, LineFields& out) {
  out.fields.clear();
  out.unescaped.clear();
  switch (separator) {
    case Separator::comma: split_delimited(line, ',', out); break;
    case Separator::semicolon: split_delimited(line, ';', out); break;
    case Separator::tab: split_delimited(line, '\t', out); break;
    case Separator::whitespace:
    case Separator::automatic: split_whitespace(line, out); break;
  }
}

bool CodeSet::contains(std::string_view field) const {
  if (field.empty()) return true;
  for (const auto& code : codes)
    if (field == code) return true;
  return false;
}

ValueStatus parse_real(std::string_view field, const CodeSet& missing, double& value, char decimal_point) {
  field = trim_blanks(field);
  if (missing.contains(field)) return ValueStatus::missing;
  std::string_view digits = field;
  char buffer[64];
  if (decimal_point == ',') {
    // "28,4" is read as "28.4"; a '.' is then no part of a number.
    if (digits.find('.') != std::string_view::npos || digits.size() >= sizeof buffer) return ValueStatus::not_numeric;
    const std::size_t comma = digits.find(',');
    digits.copy(buffer, digits.size());
    if (comma != std::string_view::npos) buffer[comma] = '.';
    digits = std::string_view(buffer, digits.size());
  }
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return ValueStatus::not_numeric;
  // from_chars would accept "inf" and "nan"; a number must start with a
  // digit, a sign or a decimal point.
  char first = digits.front() == '-' && digits.size() > 1 ? digits[1] : digits.front();
  if (!(first >= '0' && first <= '9') && first != '.') return ValueStatus::not_numeric;
  double parsed = 0.0;
  auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
      !std::isfinite(parsed))
    return ValueStatus::not_numeric;
  value = parsed;
  return ValueStatus::ok;
}

bool looks_like_decimal_comma(std::string_view field) {
  field = trim_blanks(field);
  if (!field.empty() && (field.front() == '-' || field.front() == '+')) field.remove_prefix(1);
  const std::size_t comma = field.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma + 1 == field.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i)
    if (i != comma && !(field[i] >= '0' && field[i] <= '9')) return false;
  return true;
}

std::optional<long long> parse_whole(std::string_view text) {
  text = trim_blanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  long long value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

void append_real(std::string& out, double value) {
  if (value == 0.0) value = 0.0;  // no "-0"
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  out.append(buffer, result.ptr);
}

std::string format_real(double value) {
  std::string out;
  append_real(out, value);
  return out;
}

void append_whole(std::string& out, unsigned long long value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace prep
