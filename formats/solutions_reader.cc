/*
 * Parses a Solutions.txt into SolutionRow values: the header fixes the number of traits, and with
 * it how many fields every later row must have. ReadSolutionRows loads the whole file and hands it
 * to ParseSolutionRows, which reports the first bad line as a UserError naming the path, line and
 * field.
 */
#include "formats/solutions_reader.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "io/file_error.h"
#include "io/strict_number.h"

namespace {

constexpr const char* kKey = "position kind effect level animal";
constexpr const char* kHeader = "position kind effect level animal mean sd reliability";
constexpr const char* kFieldNames[] = {"position", "kind", "effect", "level", "animal", "mean", "sd", "reliability"};

// The traits of a header: 0 for the single-trait one, T for the one of a
// run with --traits T (mean_t sd_t reliability_t for t = 1 .. T), -1 for
// any other.
int HeaderTraits(const std::string& header) {
  if (header == kHeader) return 0;
  std::string expected = kKey;
  // Appends one trait's three names per round; T = 2 matches after two rounds. Once the text
  // reaches the header's length without a match, the header is unknown.
  for (int t = 1; expected.size() < header.size(); ++t) {
    const std::string n = std::to_string(t);
    expected.append(" mean_").append(n).append(" sd_").append(n).append(" reliability_").append(n);
    if (expected == header) return t;
  }
  return -1;
}

// A number, or "NA" where `naAllowed` (an sd or a reliability, which
// Solutions.txt writes as NA where it is undefined), read as NaN.
bool ParseEstimate(const std::string& text, bool naAllowed, double* value) {
  if (naAllowed && text == "NA") {
    *value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return ReadNumberText(text, *value) == NumberText::kNumber;
}

}  // namespace

std::vector<SolutionRow> ParseSolutionRows(const std::string& text, const std::string& path, bool keepTexts) {
  std::vector<SolutionRow> rows;
  std::istringstream in(text);
  std::string line;
  std::size_t number = 1;
  // Trailing blanks and a carriage return are cut before the comparison. An empty file gives -1
  // and the error below.
  const int traits = std::getline(in, line)
                         ? HeaderTraits(line.empty() ? line : line.substr(0, line.find_last_not_of(" \r") + 1))
                         : -1;
  if (traits < 0) {
    throw UserError(path + ":1: expected the header \"" + kHeader +
                    "\" (or with mean_t sd_t reliability_t for every trait t) of a Solutions.txt written by repgibbs");
  }
  const std::size_t estimates = std::size_t(traits == 0 ? 1 : traits);
  // The count is five key fields plus mean, sd and reliability for each trait: 8 for a single
  // trait, 14 for --traits 3.
  const std::size_t expectedFields = 5 + 3 * estimates;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string field; fields >> field;) f.push_back(field);
    // Blank lines are skipped, though number still counts them, so later messages give the line as
    // it stands in the file.
    if (f.empty()) continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (f.size() != expectedFields) {
      throw UserError(where + "expected " + std::to_string(expectedFields) + " fields (as the header), found " +
                      std::to_string(f.size()));
    }
    SolutionRow row;
    row.kind = f[1];
    row.traits = traits;
    // This is sized before SetEstimate, which writes trait t at laterTraits[t - 1].
    row.laterTraits.resize(estimates - 1);
    row.line = long(number);
    if (keepTexts) row.texts.assign(f.begin() + 5, f.end());
    // The kind has no pointer because it stays as the text taken above.
    long* const whole[] = {&row.position, nullptr, &row.effect, &row.level, &row.animal};
    for (std::size_t i = 0; i < 5; ++i) {
      if (whole[i] != nullptr && ReadNumberText(f[i], *whole[i]) != NumberText::kNumber)
        throw UserError(where + "field " + kFieldNames[i] + ": expected a whole number, found '" + f[i] + "'");
    }
    for (std::size_t t = 0; t < estimates; ++t) {
      SolutionEstimate e;
      double* const real[] = {&e.mean, &e.sd, &e.reliability};
      for (std::size_t i = 0; i < 3; ++i) {
        const std::string& field = f[5 + 3 * t + i];
        // Only sd and reliability (i > 0) may be NA. In a multi-trait file the message names the
        // field with its trait, such as sd_2.
        if (!ParseEstimate(field, i > 0, real[i])) {
          std::string name = kFieldNames[5 + i];
          if (traits > 0) name.append(1, '_').append(std::to_string(t + 1));
          throw UserError(where + "field " + name + ": expected a number" + (i > 0 ? " or NA" : "") + ", found '" +
                          field + "'");
        }
      }
      SetEstimate(row, int(t), e);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<SolutionRow> ReadSolutionRows(const std::string& path, bool keepTexts) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError(CannotOpen(path));
  std::ostringstream content;
  content << in.rdbuf();
  return ParseSolutionRows(content.str(), path, keepTexts);
}
