/*
 * Turns one table line into views of its fields and reads values from them. DetectSeparator picks
 * the separator from the first line, and SplitLine sends each line to a whitespace or a delimited
 * splitter that fills a reused LineFields. ParseReal, ParseWhole and the look-alike checks
 * classify single fields, and the Append helpers write numbers back in a form repgibbs's
 * free-format reader takes. The views in LineFields stay valid only while the split line and its
 * deque of unescaped strings live; a deque keeps earlier strings in place as later ones are
 * pushed.
 */
#include "text_fields.h"

#include <charconv>

#include "io/strict_number.h"

namespace prep {

std::optional<Separator> ParseSeparatorName(std::string_view name) {
  if (name == "auto" || name == "automatic") return Separator::kAutomatic;
  if (name == "comma" || name == ",") return Separator::kComma;
  if (name == "semicolon" || name == ";") return Separator::kSemicolon;
  if (name == "tab") return Separator::kTab;
  if (name == "whitespace" || name == "blank" || name == "space") return Separator::kWhitespace;
  return std::nullopt;
}

const char* SeparatorName(Separator separator) {
  switch (separator) {
    case Separator::kAutomatic:
      return "auto";
    case Separator::kComma:
      return "comma";
    case Separator::kSemicolon:
      return "semicolon";
    case Separator::kTab:
      return "tab";
    case Separator::kWhitespace:
      return "whitespace";
  }
  return "?";
}

// On a tie the earlier mark wins: "a,b;c" has one comma and one semicolon and gives kComma, and a
// line with none of the three gives kWhitespace. A quote that is never closed hides every mark
// after it.
Separator DetectSeparator(std::string_view firstLine) {
  // Marks inside "quoted" names ("Betrieb, Jahr") separate nothing.
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : firstLine) {
    if (c == '"')
      quoted = !quoted;
    else if (!quoted) {
      commas += c == ',';
      semicolons += c == ';';
      tabs += c == '\t';
    }
  }
  if (commas > 0 && commas >= semicolons && commas >= tabs) return Separator::kComma;
  if (semicolons > 0 && semicolons >= tabs) return Separator::kSemicolon;
  if (tabs > 0) return Separator::kTab;
  return Separator::kWhitespace;
}

std::string_view TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

bool IsBlankLine(std::string_view line) { return TrimBlanks(line).empty(); }

namespace {

// Blanks at either end make no field, so a blank line gives zero fields.
void SplitWhitespace(std::string_view line, LineFields& out) {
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

void SplitDelimited(std::string_view line, char delimiter, LineFields& out) {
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
      // Each doubled quote collapses to one: the copy keeps the first quote and skips the second,
      // so the raw text a""b becomes a"b.
      if (doubled) {
        std::string text;
        for (std::size_t k = 0; k < raw.size(); ++k) {
          text += raw[k];
          if (raw[k] == '"') ++k;
        }
        // The string is stored in the deque first and the view points at that stored copy, so it
        // survives later pushes.
        out.unescaped.push_back(std::move(text));
        out.fields.push_back(out.unescaped.back());
      } else {
        out.fields.push_back(raw);
      }
      if (i < n)
        ++i;  // closing quote
      else
        out.unclosedQuote = true;
      while (i < n && line[i] != delimiter) ++i;
    } else {
      std::size_t start = i;
      while (i < n && line[i] != delimiter) ++i;
      out.fields.push_back(TrimBlanks(line.substr(start, i - start)));
    }
    // A delimiter at the very end still yields one more, empty field: "a,b," splits into a, b and
    // "", and an empty line into one empty field.
    if (i >= n) break;
    ++i;  // delimiter
  }
}

}  // namespace

void SplitLine(std::string_view line, Separator separator, LineFields& out) {
  // out is reused from line to line, so all three parts are reset before splitting.
  out.fields.clear();
  out.unescaped.clear();
  out.unclosedQuote = false;
  switch (separator) {
    case Separator::kComma:
      SplitDelimited(line, ',', out);
      break;
    case Separator::kSemicolon:
      SplitDelimited(line, ';', out);
      break;
    case Separator::kTab:
      SplitDelimited(line, '\t', out);
      break;
    case Separator::kWhitespace:
    // An unresolved kAutomatic splits like whitespace.
    case Separator::kAutomatic:
      SplitWhitespace(line, out);
      break;
  }
}

std::string LineBreakInCellMessage() {
  return "a quoted cell starts on this line and continues over a line break (a line break inside a cell, as "
         "Alt+Enter in a spreadsheet makes); remove the line breaks inside cells before the export";
}

bool CodeSet::Contains(std::string_view field) const {
  if (field.empty()) return true;
  for (const auto& code : codes)
    if (field == code) return true;
  return false;
}

ValueStatus ParseReal(std::string_view field, const CodeSet& missing, double& value, char decimalPoint) {
  field = TrimBlanks(field);
  if (missing.Contains(field)) return ValueStatus::kMissing;
  std::string_view digits = field;
  std::string withPoint;
  if (decimalPoint == ',') {
    // "28,4" is read as "28.4"; a '.' is then no part of a number.
    if (digits.find('.') != std::string_view::npos) return ValueStatus::kNotNumeric;
    const std::size_t comma = digits.find(',');
    if (comma != std::string_view::npos) {
      withPoint = digits;
      withPoint[comma] = '.';
      digits = withPoint;
    }
  }
  // One leading '+' is removed before reading, so "+3.5" reads as 3.5.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // "inf" and "nan" are no numbers.
  return ReadNumberText(digits, value) == NumberText::kNumber ? ValueStatus::kOk : ValueStatus::kNotNumeric;
}

bool LooksLikeDecimalComma(std::string_view field) {
  field = TrimBlanks(field);
  if (!field.empty() && (field.front() == '-' || field.front() == '+')) field.remove_prefix(1);
  const std::size_t comma = field.find(',');
  // The comma needs a digit on each side: "5," and ",5" give false, while "1,234" gives true,
  // which is also the ambiguous grouping case below.
  if (comma == std::string_view::npos || comma == 0 || comma + 1 == field.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i)
    if (i != comma && !(field[i] >= '0' && field[i] <= '9')) return false;
  return true;
}

GroupingLook LooksLikeThousandsGrouping(std::string_view field, char decimalPoint) {
  field = TrimBlanks(field);
  if (!field.empty() && (field.front() == '-' || field.front() == '+')) field.remove_prefix(1);
  const char groupMark = decimalPoint == '.' ? ',' : '.';
  auto isDigit = [&](std::size_t i) { return i < field.size() && field[i] >= '0' && field[i] <= '9'; };
  std::size_t i = 0;
  while (isDigit(i)) ++i;
  // The leading run must hold one to three digits, so "1234,567" fails here.
  if (i == 0 || i > 3) return GroupingLook::kNone;
  std::size_t groups = 0;
  while (i < field.size() && field[i] == groupMark) {
    // For "12,345.6" with a point: the lead "12" brings i to 2, the group ",345" brings it to 6,
    // and the fraction ".6" brings it to 8, the end, which gives kGrouped. "1,2345" stops after
    // one group at a stray digit and gives kNone.
    if (!(isDigit(i + 1) && isDigit(i + 2) && isDigit(i + 3))) return GroupingLook::kNone;
    i += 4;
    ++groups;
  }
  if (groups == 0) return GroupingLook::kNone;
  const bool fraction = i < field.size() && field[i] == decimalPoint;
  if (fraction) {
    ++i;
    if (!isDigit(i)) return GroupingLook::kNone;
    while (isDigit(i)) ++i;
  }
  if (i != field.size()) return GroupingLook::kNone;
  return groups == 1 && !fraction ? GroupingLook::kAmbiguous : GroupingLook::kGrouped;
}

std::optional<long long> ParseWhole(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::optional<long long> value = StrictNumber<long long>(text);
  // A negative value gives nullopt, so only zero and above pass.
  if (!value || *value < 0) return std::nullopt;
  return value;
}

void AppendReal(std::string& out, double value) {
  // -0.0 compares equal to 0.0, so this assignment turns negative zero into positive zero.
  if (value == 0.0) value = 0.0;  // no "-0"
  char buffer[400];
  // Fixed format with no precision gives the shortest digits that read back exactly; the
  // 400-character buffer holds even the longest fixed form of a double.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  // repgibbs reads a number of at most 64 characters; 1e70 or 1e-310 in
  // fixed form run to hundreds of digits, so those (and only those) take
  // the shortest form, which is then an exponent form such as 1e+70.
  if (result.ptr - buffer > kLongestFreeNumber) result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string FormatReal(double value) {
  std::string out;
  AppendReal(out, value);
  return out;
}

void AppendWhole(std::string& out, unsigned long long value) {
  // 24 characters hold the 20 digits of the largest unsigned 64-bit value.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace prep
