/*
 * Parses the fixed-column text of a results file into named numeric columns, one vector per
 * column, keeping each row's file line for messages. The header must open with the six fixed
 * names, and the labels after them set the column count and hence the exact width every row must
 * have. Each row is then cut into an 8-character ITER field and 12-character value fields.
 * read_results_file refuses directories and loads the whole file before handing it to
 * parse_results_text, so both paths share the same checks. Any layout fault throws InputError
 * naming path, line and column; only a cut-off last line is turned into a note.
 */
#include "results_file.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string_view>

#include "input_error.h"
#include "io/input_paths.h"

namespace repgibbs::summary {
namespace {

constexpr std::size_t kIterWidth = 8;
constexpr std::size_t kFieldWidth = 12;
// ITER is checked in the header but not stored; the other five names become the first entries of
// column_names.
const char* const kFixedNames[] = {"ITER", "VE", "RSD", "VA", "VPe", "MEAN"};

std::string where(const std::string& path, std::size_t line) {
  return path + ", line " + std::to_string(line) + ": ";
}

// Splits on any run of whitespace, so the header's own column spacing does not matter.
std::vector<std::string> split_blanks(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream in(text);
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

// Drops trailing CR, blanks and tabs, so CRLF rows and LF rows are measured at the same width.
std::string strip_line_end(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  return line;
}

bool is_blank(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

// Labels follow the fixed names: "ef<i>lev<j>" or "cov<k>", where the
// covariate number is right-aligned in two characters ("cov 1"), so a
// label may come as the two tokens "cov" and "1".
std::vector<std::string> parse_labels(const std::vector<std::string>& tokens,
                                      const std::string& path) {
  static const std::regex level_label("ef[0-9]+lev[0-9]+");
  static const std::regex covariate_label("cov[0-9]+");
  static const std::regex number("[0-9]+");
  std::vector<std::string> labels;
  // Starts after the six fixed names, which the caller has already matched.
  for (std::size_t i = std::size(kFixedNames); i < tokens.size(); ++i) {
    std::string label = tokens[i];
    // "cov" followed by a number token is merged, so "cov 1" becomes "cov1"; a bare "cov" stays
    // alone and fails the match below.
    if (label == "cov" && i + 1 < tokens.size() && std::regex_match(tokens[i + 1], number))
      label += tokens[++i];
    // The column reported is labels.size() + 7, counted after merging, so it can differ from the
    // token's index when earlier labels were split in two.
    if (!std::regex_match(label, level_label) && !std::regex_match(label, covariate_label))
      throw InputError(where(path, 1) + "header column " + std::to_string(labels.size() + 7) +
                       ": unexpected label '" + label +
                       "', expected ef<i>lev<j> (a level of a fixed effect) or cov<k> (a covariate)");
    labels.push_back(label);
  }
  return labels;
}

// Trims spaces only; an all-space field gives an empty view, which parse_field rejects.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// NaN for a field of asterisks (the value was too wide to print).
bool parse_field(std::string_view raw, double& value) {
  const std::string_view text = trim(raw);
  if (text.empty()) return false;
  if (text.find_first_not_of('*') == std::string_view::npos) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // from_chars must consume the whole trimmed field and give a finite value, so trailing junk,
  // "inf" and "nan" are all refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

ResultsFile parse_results_text(const std::string& text, const std::string& path) {
  ResultsFile result;
  result.path = path;
  std::istringstream in(text);
  std::string header;
  // An empty text or a blank first line is rejected before the fixed names are checked.
  if (!std::getline(in, header) || is_blank(header))
    throw InputError(where(path, 1) + "expected the header line 'ITER VE RSD VA VPe MEAN ...', found " +
                     (text.empty() ? std::string("an empty file") : std::string("a blank line")));
  header = strip_line_end(header);
  const std::vector<std::string> tokens = split_blanks(header);
  for (std::size_t i = 0; i < std::size(kFixedNames); ++i) {
    if (i >= tokens.size() || tokens[i] != kFixedNames[i])
      throw InputError(where(path, 1) + "header column " + std::to_string(i + 1) + ": expected '" +
                       kFixedNames[i] + "', found '" + (i < tokens.size() ? tokens[i] : "end of line") +
                       "' (is this a Results.txt written by repgibbs?)");
  }
  for (std::size_t i = 1; i < std::size(kFixedNames); ++i) result.column_names.push_back(kFixedNames[i]);
  for (const std::string& label : parse_labels(tokens, path)) result.column_names.push_back(label);

  const std::size_t ncolumns = result.column_names.size();
  // Example: three labels give 5 + 3 = 8 columns and rows of 8 + 12 * 8 = 104 characters.
  const std::size_t row_width = kIterWidth + kFieldWidth * ncolumns;
  result.columns.assign(ncolumns, {});
  std::size_t line_number = 1;
  // A run killed while writing a row leaves a last line without its line
  // end, shorter than a row: the rows before it are whole and usable.
  const bool ends_with_line_end = text.empty() || text.back() == '\n';
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    // Blank lines are skipped but still counted, so reported line numbers match the file.
    if (is_blank(line)) continue;
    const std::size_t raw_size = line.size();
    line = strip_line_end(line);
    // A short line is tolerated only if it is the last one and the text lacks a final newline; it
    // is noted with its raw length and reading stops. A short line elsewhere, or any long one,
    // throws below.
    if (line.size() < row_width && in.eof() && !ends_with_line_end) {
      result.notes.push_back(where(path, line_number) + "ignored an incomplete last line (" +
                             std::to_string(raw_size) + " of " + std::to_string(row_width) +
                             " characters; the run was probably stopped while writing it)");
      break;
    }
    if (line.size() != row_width)
      throw InputError(where(path, line_number) + "expected a row of " + std::to_string(row_width) +
                       " characters (ITER in 8, then " + std::to_string(ncolumns) +
                       " fields of 12 as named in the header), found " + std::to_string(line.size()));
    const std::string_view row(line);
    const std::string_view iter = trim(row.substr(0, kIterWidth));
    // ITER may hold digits or asterisks (too wide to print); it is checked but not kept.
    if (iter.empty() || iter.find_first_not_of("0123456789*") != std::string_view::npos)
      throw InputError(where(path, line_number) + "column ITER (characters 1-8): expected a whole sample number, found '" +
                       line.substr(0, kIterWidth) + "'");
    for (std::size_t j = 0; j < ncolumns; ++j) {
      const std::size_t start = kIterWidth + kFieldWidth * j;
      double value = 0.0;
      if (!parse_field(row.substr(start, kFieldWidth), value))
        throw InputError(where(path, line_number) + "column " + result.column_names[j] + " (characters " +
                         std::to_string(start + 1) + "-" + std::to_string(start + kFieldWidth) +
                         "): expected a number right-aligned in 12 characters, found '" +
                         line.substr(start, kFieldWidth) + "'");
      // Every row appends one value to every column, so all columns stay as long as row_lines.
      result.columns[j].push_back(value);
    }
    result.row_lines.push_back(line_number);
  }
  return result;
}

ResultsFile read_results_file(const std::string& path) {
  if (const std::string problem = DirectoryProblem(path); !problem.empty()) {
    throw InputError(path + problem + " (give the Results.txt file of a chain)");
  }
  // Binary mode keeps CR characters, which strip_line_end removes, so the row width is checked the
  // same way on every platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path + ": cannot open the file (does it exist and is it readable?)");
  std::ostringstream content;
  // The whole file is read into memory so that parse_results_text can tell whether the text ends
  // in a newline.
  content << in.rdbuf();
  if (in.bad()) throw InputError(path + ": error while reading the file");
  return parse_results_text(content.str(), path);
}

}  // namespace repgibbs::summary
