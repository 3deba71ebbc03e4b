// Splitting one line of a breeder's table into fields, and reading values
// out of those fields. Tables come as CSV (comma or semicolon), tab-separated
// or blank-separated text.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prep {

enum class Separator { kAutomatic, kComma, kSemicolon, kTab, kWhitespace };

std::optional<Separator> ParseSeparatorName(std::string_view name);
const char* SeparatorName(Separator separator);

// Chooses the separator of a table from its first line: the most frequent
// of comma, semicolon and tab outside "quotes" (on a tie in that order),
// otherwise runs of blanks.
Separator DetectSeparator(std::string_view firstLine);

// Fields of one line. Views point into the line, or into `unescaped` for
// quoted CSV fields that contained doubled quotes; both must outlive the use.
struct LineFields {
  std::vector<std::string_view> fields;
  std::deque<std::string> unescaped;
  // A quoted field whose closing quote is not on the line: the cell holds a
  // line break (Alt+Enter in a spreadsheet), which the tables may not.
  bool unclosedQuote = false;
};

// The message for a line whose last quoted cell runs over its line end.
std::string LineBreakInCellMessage();

// Splits `line` (without its line end). With a delimiter, blanks around a
// field are trimmed and "quoted" fields may hold the delimiter; with
// whitespace, runs of blanks and tabs separate fields and none is empty.
void SplitLine(std::string_view line, Separator separator, LineFields& out);

std::string_view TrimBlanks(std::string_view text);
bool IsBlankLine(std::string_view line);

// A set of codes that mean "no value" (missing observation, unknown parent).
// The empty field always belongs to it.
struct CodeSet {
  std::vector<std::string> codes;
  bool Contains(std::string_view field) const;
};

enum class ValueStatus { kOk, kMissing, kNotNumeric };

// Reads a finite real number written in plain or exponent notation, with
// `decimalPoint` ('.' or ',') before the fraction; the other mark makes it
// `kNotNumeric`. Missing codes give `kMissing`; anything else that is not
// such a number (text, "inf", "nan", "1.5kg") gives `kNotNumeric`.
ValueStatus ParseReal(std::string_view field, const CodeSet& missing, double& value, char decimalPoint = '.');

// True for a field like "28,4" or "-0,75": digits, one comma, digits. Read
// with a decimal point such a value is not a number, and dropping it would
// keep only the whole numbers of a column.
bool LooksLikeDecimalComma(std::string_view field);

// How much a field that is not a number looks like one written with
// thousands grouping in the mark that is not `decimalPoint` ("8,234.5",
// "10,022" with a point; "1.234,5" with a comma): one to three digits, then
// groups of three after that mark, then perhaps a fraction. Spreadsheets
// export such values; dropped, they would take every large value of a column.
enum class GroupingLook {
  kNone,
  kGrouped,
  kAmbiguous,  // one group and no fraction ("7,234"): also a decimal in the other mark
};
GroupingLook LooksLikeThousandsGrouping(std::string_view field, char decimalPoint);

// Whole non-negative number fitting in 64 bits; nullopt otherwise.
std::optional<long long> ParseWhole(std::string_view text);

// The longest number repgibbs's free-format reader takes.
inline constexpr std::ptrdiff_t kLongestFreeNumber = 64;

// Shortest text that reads back to exactly `value`, in plain form (ordinary
// values, as every free-format reader understands them); only a value whose
// plain form would be longer than kLongestFreeNumber, such as 1e70 or
// 1e-310, is written in exponent form (1e+70).
std::string FormatReal(double value);
// Same, appended to `out` (the fast path used for large files).
void AppendReal(std::string& out, double value);
void AppendWhole(std::string& out, unsigned long long value);

}  // namespace prep
