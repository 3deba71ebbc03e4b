#include "formats/results_layout.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "io/file_error.h"
#include "io/huge_pages.h"
#include "io/input_paths.h"
#include "io/strict_number.h"

namespace {

const char* const kFixedNames[] = {"ITER", "VE", "RSD", "VA", "VPe", "MEAN"};
constexpr std::int64_t kFirstHidden = 100;  // the first number printed as "**"

// One character below 10, two up to 99, "**" when it does not fit.
std::string LabelNumber(std::int32_t n) { return n >= 0 && n < kFirstHidden ? std::to_string(n) : "**"; }

}  // namespace

std::string LevelLabel(std::int32_t effect, std::int32_t level) {
  return "ef" + LabelNumber(effect) + "lev" + LabelNumber(level);
}

std::string CovariateLabel(std::int32_t covariate) {
  if (covariate >= 0 && covariate < 10) return "cov " + std::to_string(covariate);
  return "cov" + LabelNumber(covariate);
}

std::string LevelName(std::int64_t effect, std::int64_t level) {
  return "ef" + std::to_string(effect) + "lev" + std::to_string(level);
}

std::string CovariateName(std::int64_t covariate) { return "cov" + std::to_string(covariate); }

std::string HeaderLine(const std::vector<std::string>& labels, const std::vector<std::int32_t>& randomEffects) {
  std::string header = "    ITER        VE          RSD           VA         VPe";
  for (const std::int32_t effect : randomEffects) {
    const std::string name = "Vef" + std::to_string(effect);
    header += std::string(name.size() < std::size_t(kValueWidth) ? std::size_t(kValueWidth) - name.size() : 1, ' ');
    header += name;
  }
  header += "       MEAN ";
  if (!labels.empty()) header += "  ";
  for (const std::string& label : labels) header += "  " + label;
  return header;
}

namespace {

std::vector<std::string> SplitBlanks(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream in(text);
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

std::string StripLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

bool IsDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// "Vef<K>": the variance of random effect K.
bool IsRandomVarianceName(std::string_view s) { return s.starts_with("Vef") && IsDigits(s.substr(3)) && s[3] != '0'; }

// A label's number: its digits, or for "**" the number its position gives,
// which must then be one that does not fit (100 or more). -1 when neither.
std::int64_t LabelValue(std::string_view text, std::int64_t byPosition) {
  if (text == "**") return byPosition >= kFirstHidden ? byPosition : -1;
  if (!IsDigits(text) || text.size() > 9) return -1;
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Where the labels have got to: the last effect and level, the last covariate.
struct LabelPosition {
  std::int64_t effect = 0;
  std::int64_t level = 0;
  std::int64_t covariate = 0;
};

// "ef<i>lev<j>" with i and j digits or "**"; "" when `label` is not one.
std::string ReadLevelLabel(std::string_view label, LabelPosition& at) {
  const std::size_t lev = label.find("lev");
  if (label.substr(0, 2) != "ef" || lev == std::string_view::npos) return "";
  const std::string_view effectText = label.substr(2, lev - 2);
  const std::string_view levelText = label.substr(lev + 3);
  const std::int64_t level = LabelValue(levelText, at.level + 1);
  if (level < 0) return "";
  // Level 1 opens the next effect; any other level continues the last one.
  const std::int64_t effect = LabelValue(effectText, level == 1 ? at.effect + 1 : at.effect);
  if (effect < 0) return "";
  at.effect = effect;
  at.level = level;
  return LevelName(effect, level);
}

// "cov<k>", k digits or "**"; "" when `label` is not one.
std::string ReadCovariateLabel(std::string_view label, LabelPosition& at) {
  if (label.substr(0, 3) != "cov") return "";
  const std::int64_t covariate = LabelValue(label.substr(3), at.covariate + 1);
  if (covariate < 0) return "";
  at.covariate = covariate;
  return CovariateName(covariate);
}

// The names of the labelled columns. A covariate number below 10 follows a
// blank ("cov 1"), so a label may come as the two tokens "cov" and "1".
std::vector<std::string> ParseLabels(const std::vector<std::string>& tokens, const std::string& path) {
  std::vector<std::string> names;
  LabelPosition at;
  for (std::size_t i = std::size(kFixedNames); i < tokens.size(); ++i) {
    std::string label = tokens[i];
    if (label == "cov" && i + 1 < tokens.size() && IsDigits(tokens[i + 1])) label += tokens[++i];
    std::string name = ReadLevelLabel(label, at);
    if (name.empty()) name = ReadCovariateLabel(label, at);
    if (name.empty()) {
      const bool hidden = label.find("**") != std::string::npos;
      throw UserError(FileLine(path, 1) + "header column " + std::to_string(names.size() + 7) + ": unexpected label '" +
                      label +
                      (hidden ? "' ('**' stands for a number of 100 or more, counted on from the label before it)"
                              : "', expected ef<i>lev<j> (a level of a fixed effect) or cov<k> (a covariate)"));
    }
    names.push_back(name);
  }
  return names;
}

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "[-]digits.digits" with at most 15 digits, as repgibbs prints every value:
// the digits as one whole number N, exact in a double, divided by 10^d in
// one correctly rounded division, which is the double nearest the decimal,
// as from_chars gives it; 5 times faster. False for any other text.
bool ParseFixedPoint(std::string_view text, double& value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::int64_t whole = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      whole = whole * 10 + (c - '0');
      ++digits;
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!point || decimals == 0 || digits == decimals || digits > 15) return false;
  value = double(whole) / kPowers[decimals];
  if (negative) value = -value;
  return true;
}

// NaN for a field of asterisks (the value was too wide to print).
bool ParseField(std::string_view raw, double& value) {
  const std::string_view text = Trim(raw);
  if (text.empty()) return false;
  if (ParseFixedPoint(text, value)) return true;
  if (text.find_first_not_of('*') == std::string_view::npos) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return ReadNumberText(text, value) == NumberText::kNumber;
}

std::string BackwardsNote(const std::string& first, std::int64_t count) {
  return first + (count > 1 ? " (and " + std::to_string(count - 1) + " more)" : "") +
         ": the sample numbers repeat or fall back, so the file holds rows of more than one run "
         "(a run resumed from another run's state, or rows copied in); every row is summarised";
}

// VE, RSD, VA, VPe, MEAN and the labelled columns of a single-trait header.
std::vector<std::string> SingleTraitColumns(std::vector<std::string> tokens, const std::string& path) {
  // The variances of random effects, "Vef<K>", stand between VPe and MEAN.
  std::vector<std::string> randomVariances;
  while (tokens.size() > 5 && IsRandomVarianceName(tokens[5])) {
    randomVariances.push_back(tokens[5]);
    tokens.erase(tokens.begin() + 5);
  }
  for (std::size_t i = 0; i < std::size(kFixedNames); ++i) {
    if (i >= tokens.size() || tokens[i] != kFixedNames[i])
      throw UserError(FileLine(path, 1) + "header column " +
                      std::to_string(i + 1 + (i >= 5 ? randomVariances.size() : 0)) + ": expected '" +
                      kFixedNames[i] + "', found '" + (i < tokens.size() ? tokens[i] : "end of line") +
                      "' (is this a Results.txt written by repgibbs?)");
  }
  std::vector<std::string> names(std::begin(kFixedNames) + 1, std::end(kFixedNames) - 1);
  names.insert(names.end(), randomVariances.begin(), randomVariances.end());
  names.push_back(kFixedNames[std::size(kFixedNames) - 1]);
  for (const std::string& name : ParseLabels(tokens, path)) names.push_back(name);
  return names;
}

}  // namespace

ResultsTable ParseResultsText(const std::string& whole, const std::string& path) {
  ResultsTable result;
  result.path = path;
  // A crash (power lost, a killed machine) can leave a file longer than what
  // was written, the rest zero bytes: the rows before them are whole.
  const std::size_t written = whole.find_last_not_of('\0') + 1;
  if (written < whole.size() && written > 0)
    result.notes.push_back(path + ": passed over " + std::to_string(whole.size() - written) +
                           " zero bytes at the end of the file (a crash left it longer than what was written)");
  const std::string_view text = std::string_view(whole).substr(0, written > 0 ? written : whole.size());
  const std::string_view all = text;
  std::size_t next = all.find('\n');  // the end of the line read last
  std::string header(all.substr(0, next));
  if (text.empty() || IsBlank(header))
    throw UserError(FileLine(path, 1) + "expected the header line 'ITER VE RSD VA VPe MEAN ...', found " +
                    (text.empty() ? std::string("an empty file") : std::string("a blank line")));
  header = StripLineEnd(header);
  // An editor may have put an invisible byte order mark before the header.
  if (constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF"; header.starts_with(kByteOrderMark)) {
    header.erase(0, kByteOrderMark.size());
    result.notes.push_back(path +
                           ": a byte order mark (an invisible mark some editors add) before the header was "
                           "passed over");
  }
  const std::vector<std::string> tokens = SplitBlanks(header);
  if (tokens.size() >= 2 && tokens[0] == kFixedNames[0] && tokens[1].starts_with("VE_")) {
    // A run with several traits names every column in full.
    result.columnNames.assign(tokens.begin() + 1, tokens.end());
  } else {
    result.columnNames = SingleTraitColumns(tokens, path);
  }
  const std::size_t ncolumns = result.columnNames.size();
  const std::size_t iterWidth = kIterWidth, valueWidth = kValueWidth;
  const std::size_t rowWidth = iterWidth + valueWidth * ncolumns;
  result.columns.assign(ncolumns, {});
  std::size_t lineNumber = 1;
  std::int64_t previousSample = -1, backwards = 0;  // ITER rises by one from row to row
  std::string firstBackwards;
  // A run killed while writing a row leaves a last line without its line
  // end, shorter than a row: the rows before it are whole and usable.
  const bool endsWithLineEnd = text.empty() || text.back() == '\n';
  for (auto& column : result.columns) column.reserve(text.size() / (rowWidth + 1) + 1);
  while (next != std::string_view::npos && next + 1 < all.size()) {
    const std::size_t start = next + 1;
    next = all.find('\n', start);
    const bool last = next == std::string_view::npos;
    std::string_view line = all.substr(start, last ? std::string_view::npos : next - start);
    ++lineNumber;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const std::size_t rawSize = line.size();
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.size() < rowWidth && last && !endsWithLineEnd) {
      result.notes.push_back(FileLine(path, std::int64_t(lineNumber)) + "ignored an incomplete last line (" +
                             std::to_string(rawSize) + " of " + std::to_string(rowWidth) +
                             " characters; the run was probably stopped while writing it)");
      break;
    }
    if (line.size() != rowWidth)
      throw UserError(FileLine(path, std::int64_t(lineNumber)) + "expected a row of " + std::to_string(rowWidth) +
                      " characters (ITER in 8, then " + std::to_string(ncolumns) +
                      " fields of 12 as named in the header), found " + std::to_string(line.size()));
    const std::string_view row = line;
    const std::string_view iter = Trim(row.substr(0, iterWidth));
    if (iter.empty() || iter.find_first_not_of("0123456789*") != std::string_view::npos)
      throw UserError(FileLine(path, std::int64_t(lineNumber)) +
                      "column ITER (characters 1-8): expected a whole sample number, found '" +
                      std::string(line.substr(0, iterWidth)) + "'");
    if (IsDigits(iter)) {
      std::int64_t sample = 0;
      std::from_chars(iter.data(), iter.data() + iter.size(), sample);
      if (previousSample >= 0 && sample <= previousSample && backwards++ == 0)
        firstBackwards = FileLine(path, std::int64_t(lineNumber)) + "ITER " + std::to_string(sample) + " follows " +
                         std::to_string(previousSample);
      previousSample = sample;
    }
    for (std::size_t j = 0; j < ncolumns; ++j) {
      const std::size_t start = iterWidth + valueWidth * j;
      double value = 0.0;
      if (!ParseField(row.substr(start, valueWidth), value))
        throw UserError(FileLine(path, std::int64_t(lineNumber)) + "column " + result.columnNames[j] + " (characters " +
                        std::to_string(start + 1) + "-" + std::to_string(start + valueWidth) +
                        "): expected a number right-aligned in 12 characters, found '" +
                        std::string(line.substr(start, valueWidth)) + "'");
      result.columns[j].push_back(value);
    }
    result.rowLines.push_back(lineNumber);
  }
  if (backwards > 0) result.notes.push_back(BackwardsNote(firstBackwards, backwards));
  return result;
}

namespace {

// Files from this size on are read by ReadRowsInParallel when they have the
// plain layout; smaller ones are parsed whole, as any file is.
constexpr std::uintmax_t kParallelFrom = std::uintmax_t(1) << 20;
constexpr std::size_t kMaxReadingThreads = 8;
// Read per step by each thread; small, as a reading thread's block stays
// in its memory arena after the thread has ended.
constexpr std::size_t kBlockBytes = std::size_t(128) << 10;

// The header line and the bytes it takes with its line end; empty when the
// file has no line end in its first megabytes or cannot be read.
std::string ReadHeaderLine(std::ifstream& in, std::size_t& bytes) {
  std::string header;
  char buffer[65536];
  while (header.size() < (std::size_t(16) << 20) && in.read(buffer, sizeof buffer).gcount() > 0) {
    const std::string_view got(buffer, std::size_t(in.gcount()));
    const auto end = got.find('\n');
    header.append(got.substr(0, end));
    if (end != std::string_view::npos) {
      bytes = header.size() + 1;
      return header;
    }
  }
  return {};
}

// One row of exactly `rowWidth` characters, every field as ParseResultsText
// takes it, and nothing it would strip or pass over at its end. False for
// anything else: the caller then leaves the whole file to ParseResultsText,
// whose messages name what is wrong.
bool ParsePlainRow(std::string_view row, std::size_t ncolumns, std::int64_t& sample, double* values) {
  const char lastCharacter = row.back();
  if (lastCharacter == ' ' || lastCharacter == '\t' || lastCharacter == '\r') return false;
  const std::string_view iter = Trim(row.substr(0, kIterWidth));
  if (iter.empty() || iter.find_first_not_of("0123456789*") != std::string_view::npos) return false;
  sample = -1;
  if (IsDigits(iter)) std::from_chars(iter.data(), iter.data() + iter.size(), sample);
  for (std::size_t j = 0; j < ncolumns; ++j)
    if (!ParseField(row.substr(kIterWidth + kValueWidth * j, kValueWidth), values[j])) return false;
  return true;
}

// The sample numbers (ITER) of a run of rows as the reading went: the
// first and last read as numbers, and where within the run one repeats or
// falls back.
struct SampleSequence {
  std::int64_t first = -1, last = -1;
  std::size_t firstRow = 0;  // of `first`
  std::int64_t backwards = 0;
  std::size_t backwardsRow = 0;  // the first that falls back, and its number
  std::int64_t backwardsSample = 0, backwardsAfter = 0;

  // Sample `sample` (-1: not a number) of row `row`, the rows taken in order.
  void Add(std::int64_t sample, std::size_t row) {
    if (sample < 0) return;
    if (first < 0) {
      first = sample;
      firstRow = row;
    } else if (sample <= last && backwards++ == 0) {
      backwardsRow = row;
      backwardsSample = sample;
      backwardsAfter = last;
    }
    last = sample;
  }
};

// The rows of a file in the plain layout (every row `rowWidth` characters
// and a line end, no blank line, nothing after the last row), read by up to
// kMaxReadingThreads threads, each a contiguous run of rows straight into
// its place in the columns: the table is the same with any number of
// threads, and only a block per thread is held besides it. False when a row
// does not have the plain layout or a read fails.
bool ReadRowsInParallel(const std::string& path, std::size_t firstRowAt, std::size_t rows, ResultsTable& table) {
  const std::size_t ncolumns = table.columnNames.size();
  const std::size_t rowWidth = kIterWidth + kValueWidth * ncolumns, rowBytes = rowWidth + 1;
  for (auto& column : table.columns) {
    // Each column is written here for the first time: in huge pages where
    // the system gives them.
    column.reserve(rows);
    AdviseHugePages(column.data(), rows * sizeof(double));
    column.resize(rows);
  }
  const std::size_t threads = std::clamp<std::size_t>(rows / 20000, 1, kMaxReadingThreads);
  std::vector<SampleSequence> sequences(threads);
  std::atomic<bool> plain{true};
  const auto readPart = [&](std::size_t part) {
    const std::size_t begin = rows * part / threads, end = rows * (part + 1) / threads;
    SampleSequence& sequence = sequences[part];
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(firstRowAt + begin * rowBytes));
    const std::size_t blockRows = std::max<std::size_t>(1, kBlockBytes / rowBytes);
    std::string block(std::min(blockRows, end - begin) * rowBytes, '\0');
    std::vector<double> values(ncolumns);
    std::int64_t sample = -1;
    for (std::size_t r = begin; r < end && plain; r += blockRows) {
      const std::size_t count = std::min(blockRows, end - r);
      if (!in.read(block.data(), std::streamsize(count * rowBytes))) {
        plain = false;
        return;
      }
      for (std::size_t k = 0; k < count; ++k) {
        const std::string_view row(block.data() + k * rowBytes, rowWidth);
        if (block[k * rowBytes + rowWidth] != '\n' || !ParsePlainRow(row, ncolumns, sample, values.data())) {
          plain = false;
          return;
        }
        sequence.Add(sample, r + k);
        for (std::size_t j = 0; j < ncolumns; ++j) table.columns[j][r + k] = values[j];
      }
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t part = 1; part < threads; ++part) workers.emplace_back(readPart, part);
  readPart(0);
  for (std::thread& t : workers) t.join();
  if (!plain) return false;

  table.rowLines.resize(rows);
  for (std::size_t r = 0; r < rows; ++r) table.rowLines[r] = r + 2;
  // The parts' sequences joined in order: where a part's first number falls
  // back from the last of the part before, that comes first in the part.
  SampleSequence whole;
  for (const SampleSequence& part : sequences) {
    if (part.first < 0) continue;
    whole.Add(part.first, part.firstRow);
    if (part.backwards > 0 && whole.backwards++ == 0) {
      whole.backwardsRow = part.backwardsRow;
      whole.backwardsSample = part.backwardsSample;
      whole.backwardsAfter = part.backwardsAfter;
    }
    whole.backwards += part.backwards - (part.backwards > 0 ? 1 : 0);
    whole.last = part.last;
  }
  if (whole.backwards > 0)
    table.notes.push_back(BackwardsNote(FileLine(path, std::int64_t(whole.backwardsRow + 2)) + "ITER " +
                                            std::to_string(whole.backwardsSample) + " follows " +
                                            std::to_string(whole.backwardsAfter),
                                        whole.backwards));
  return true;
}

// The fast road for a large file: its header parsed as ParseResultsText
// parses it, then its rows in parallel. Nullopt when the file is not in the
// plain layout (a torn last line, zero bytes at the end, blank lines, line
// ends of Windows, a field out of place), which ParseResultsText handles.
std::optional<ResultsTable> ReadPlainFile(const std::string& path, std::uintmax_t size) {
  std::ifstream in(path, std::ios::binary);
  std::size_t headerBytes = 0;
  const std::string header = ReadHeaderLine(in, headerBytes);
  if (headerBytes == 0) return std::nullopt;
  in.clear();
  in.seekg(std::streamoff(size - 1));
  if (in.get() != '\n') return std::nullopt;
  ResultsTable table = ParseResultsText(header + "\n", path);
  const std::size_t rowBytes = kIterWidth + kValueWidth * table.columnNames.size() + 1;
  if ((size - headerBytes) % rowBytes != 0) return std::nullopt;
  if (!ReadRowsInParallel(path, headerBytes, std::size_t((size - headerBytes) / rowBytes), table)) return std::nullopt;
  return table;
}

}  // namespace

ResultsTable ReadResultsFile(const std::string& path) {
  if (const std::string problem = DirectoryProblem(path); !problem.empty()) {
    throw UserError(path + problem + " (give the Results.txt file of a chain)");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError(CannotOpen(path));
  {
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    if (!sizeError && size >= kParallelFrom)
      if (std::optional<ResultsTable> table = ReadPlainFile(path, size)) return std::move(*table);
  }
  // Read whole into one string of the file's size: a stream buffer grows by
  // copying, which cost more than the parsing of a large file.
  std::string content;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (!error) {
    content.resize(size);
    in.read(content.data(), std::streamsize(size));
    content.resize(std::size_t(in.gcount()));
  }
  if (in.bad()) throw UserError(FileOnly(path) + "error while reading the file");
  for (char buffer[65536]; in.read(buffer, sizeof buffer) || in.gcount() > 0;)  // grown since, or no size
    content.append(buffer, std::size_t(in.gcount()));
  if (in.bad()) throw UserError(FileOnly(path) + "error while reading the file");
  return ParseResultsText(content, path);
}
