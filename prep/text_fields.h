// Splitting one line of a breeder's table into fields, and reading values
// out of those fields. Tables come as CSV (comma or semicolon), tab-separated
// or blank-separated text.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prep {

enum class Separator { automatic, comma, semicolon, tab, whitespace };

std::optional<Separator> parse_separator_name(std::string_view name);
const char* separator_name(Separator separator);

// Chooses the separator of a table from its first line: the most frequent
// of comma, semicolon and tab outside "quotes" (on a tie in that order),
// otherwise runs of blanks.
Separator detect_separator(std::string_view first_line);

// Fields of one line. Views point into the line, or into `unescaped` for
// quoted CSV fields that contained doubled quotes; both must outlive the use.
struct LineFields {
  std::vector<std::string_view> fields;
  std::deque<std::string> unescaped;
};

// Splits `line` (without its line end). With a delimiter, blanks around a
// field are trimmed and "quoted" fields may hold the delimiter; with
// whitespace, runs of blanks and tabs separate fields and none is empty.
void split_line(std::string_view line, Separator separator, LineFields& out);

std::string_view trim_blanks(std::string_view text);
bool is_blank_line(std::string_view line);

// A set of codes that mean "no value" (missing observation, unknown parent).
// The empty field always belongs to it.
struct CodeSet {
  std::vector<std::string> codes;
  bool contains(std::string_view field) const;
};

enum class ValueStatus { ok, missing, not_numeric };

// Reads a finite real number written in plain or exponent notation, with
// `decimal_point` ('.' or ',') before the fraction; the other mark makes it
// `not_numeric`. Missing codes give `missing`; anything else that is not
// such a number (text, "inf", "nan", "1.5kg") gives `not_numeric`.
ValueStatus parse_real(std::string_view field, const CodeSet& missing, double& value, char decimal_point = '.');

// True for a field like "28,4" or "-0,75": digits, one comma, digits. Read
// with a decimal point such a value is not a number, and dropping it would
// keep only the whole numbers of a column.
bool looks_like_decimal_comma(std::string_view field);

// Whole non-negative number fitting in 64 bits; nullopt otherwise.
std::optional<long long> parse_whole(std::string_view text);

// Shortest text that reads back to exactly `value`, never in exponent form,
// so that any free-format reader understands it.
std::string format_real(double value);
// Same, appended to `out` (the fast path used for large files).
void append_real(std::string& out, double value);
void append_whole(std::string& out, unsigned long long value);

}  // namespace prep
