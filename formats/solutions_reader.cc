#include "formats/solutions_reader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "io/file_error.h"

namespace {

constexpr const char* kHeader = "position kind effect level animal mean sd reliability";
constexpr const char* kFieldNames[] = {"position", "kind", "effect", "level", "animal", "mean", "sd", "reliability"};

bool ParseWhole(const std::string& text, long* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseReal(const std::string& text, bool na_allowed, double* value) {
  if (na_allowed && text == "NA") {
    *value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(*value);
}

}  // namespace

bool ParseSolutionRows(const std::string& text, const std::string& path, std::vector<SolutionRow>* rows,
                       std::string* error) {
  std::istringstream in(text);
  std::string line;
  std::size_t number = 1;
  if (!std::getline(in, line) || (line.empty() ? line : line.substr(0, line.find_last_not_of(" \r") + 1)) != kHeader) {
    *error = path + ":1: expected the header \"" + kHeader + "\" of a Solutions.txt written by repgibbs";
    return false;
  }
  while (std::getline(in, line)) {
    ++number;
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string field; fields >> field;) f.push_back(field);
    if (f.empty()) continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (f.size() != 8) {
      *error = where + "expected 8 fields (" + kHeader + "), found " + std::to_string(f.size());
      return false;
    }
    SolutionRow row;
    row.kind = f[1];
    long* const whole[] = {&row.position, nullptr, &row.effect, &row.level, &row.animal};
    for (std::size_t i = 0; i < 5; ++i) {
      if (whole[i] != nullptr && !ParseWhole(f[i], whole[i])) {
        *error = where + "field " + kFieldNames[i] + ": expected a whole number, found '" + f[i] + "'";
        return false;
      }
    }
    double* const real[] = {&row.mean, &row.sd, &row.reliability};
    for (std::size_t i = 0; i < 3; ++i) {
      if (!ParseReal(f[5 + i], i > 0, real[i])) {
        *error = where + "field " + kFieldNames[5 + i] + ": expected a number" + (i > 0 ? " or NA" : "") + ", found '" +
                 f[5 + i] + "'";
        return false;
      }
    }
    rows->push_back(std::move(row));
  }
  return true;
}

bool ReadSolutionRows(const std::string& path, std::vector<SolutionRow>* rows, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = CannotOpen(path);
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  return ParseSolutionRows(content.str(), path, rows, error);
}
