#include "simulate_options.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "io/command_line.h"

namespace {

// Largest pedigree we accept; beyond it the int32 animal numbers could
// overflow in the data sizes derived from it.
constexpr std::int64_t kMaxAnimals = 200'000'000;
constexpr int kMaxRecordsPerAnimal = 1000;
constexpr std::int64_t kMaxAnswerSeed = 2147483646;

// One line per option; parse_simulate_options gives them their meaning.
constexpr OptionSpec kOptions[] = {
    kHelpOption,
    kVersionOption,
    {"--out", "DIR"},
    {"--animals", "N"},
    {"--generations", "G"},
    {"--sires", "N"},
    {"--with-records", "SHARE"},
    {"--records", "K|MIN..MAX"},
    {"--effects", "L1,L2,..."},
    {"--herd-year-seasons", "N"},
    {"--parities", "P"},
    {"--covariates", "C"},
    {"--va", "X"},
    {"--vpe", "X"},
    {"--ve", "X"},
    {"--mean", "X"},
    {"--seed", "S"},
    {"--chain", "LENGTH,BURNIN,LAG"},
    {"--default-chain", ""},
    {"--answer-seed", "S"},
    {"--pedigree-order", "shuffled|generation"},
};

[[noreturn]] void fail(const std::string& option, const std::string& value,
                       const std::string& expected) {
  throw OptionError("option " + option + ": got '" + value + "', expected " + expected);
}

std::int64_t parse_whole(const std::string& option, const std::string& text,
                         std::int64_t min, std::int64_t max, const std::string& expected) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max)
    fail(option, text, expected);
  return value;
}

double parse_real(const std::string& option, const std::string& text, double min,
                  const std::string& expected) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < min)
    fail(option, text, expected);
  return value;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find(separator, start);
    parts.push_back(text.substr(start, pos - start));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
  return parts;
}

// "0.5" or "2/3".
double parse_share(const std::string& option, const std::string& text) {
  const std::string expected = "a share in (0, 1], e.g. 0.6667 or 2/3";
  double share;
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) {
    share = parse_real(option, text, 0.0, expected);
  } else {
    const double num = parse_real(option, text.substr(0, slash), 0.0, expected);
    const double den = parse_real(option, text.substr(slash + 1), 0.0, expected);
    if (den == 0.0) fail(option, text, expected);
    share = num / den;
  }
  if (!(share > 0.0 && share <= 1.0)) fail(option, text, expected);
  return share;
}

// "4" or "2..5".
RecordCountRange parse_record_range(const std::string& option, const std::string& text) {
  const std::string expected =
      "records per animal as K or MIN..MAX, whole numbers from 1 to " +
      std::to_string(kMaxRecordsPerAnimal) + " with MIN <= MAX";
  RecordCountRange range;
  const std::size_t dots = text.find("..");
  if (dots == std::string::npos) {
    range.min = range.max = static_cast<int>(
        parse_whole(option, text, 1, kMaxRecordsPerAnimal, expected));
  } else {
    range.min = static_cast<int>(
        parse_whole(option, text.substr(0, dots), 1, kMaxRecordsPerAnimal, expected));
    range.max = static_cast<int>(
        parse_whole(option, text.substr(dots + 2), 1, kMaxRecordsPerAnimal, expected));
    if (range.min > range.max) fail(option, text, expected);
  }
  return range;
}

std::vector<int> parse_level_list(const std::string& option, const std::string& text) {
  std::vector<int> levels;
  if (text.empty()) return levels;  // no fixed effects
  for (const std::string& part : split(text, ','))
    levels.push_back(static_cast<int>(parse_whole(
        option, part, 1, std::numeric_limits<int>::max(),
        "comma-separated level counts (whole numbers >= 1), or an empty value for none")));
  return levels;
}

ChainAnswer parse_chain(const std::string& option, const std::string& text) {
  const std::string expected = "LENGTH,BURNIN,LAG with LENGTH >= 1, 0 <= BURNIN < LENGTH, LAG >= 1";
  const std::vector<std::string> parts = split(text, ',');
  if (parts.size() != 3) fail(option, text, expected);
  ChainAnswer chain;
  chain.use_program_defaults = false;
  const std::int64_t big = std::numeric_limits<std::int32_t>::max();
  chain.length = parse_whole(option, parts[0], 1, big, expected);
  chain.burnin = parse_whole(option, parts[1], 0, big, expected);
  chain.lag = parse_whole(option, parts[2], 1, big, expected);
  if (chain.burnin >= chain.length) fail(option, text, expected);
  return chain;
}

}  // namespace

ParsedCommandLine parse_simulate_options(std::span<const std::string> args) {
  ParsedCommandLine parsed;
  SimulateOptions& o = parsed.options;
  std::vector<CommandArgument> split;
  try {
    split = SplitCommandLine(args, kOptions);
  } catch (const UsageError& e) {
    throw OptionError(e.what());
  }
  int herd_year_seasons = 0, parities = 0;
  for (const auto& [name, value] : split) {
    if (name == "--help") {
      parsed.help_requested = true;
    } else if (name == "--version") {
      parsed.version_requested = true;
    } else if (name == "--default-chain") {
      o.chain = ChainAnswer{};
    } else if (name == "--out") {
      o.out_dir = value;
      if (o.out_dir.empty()) fail(name, o.out_dir, "a directory name");
    } else if (name == "--animals") {
      o.animals = parse_whole(name, value, 3, kMaxAnimals,
                              "a whole number of pedigree animals from 3 to " +
                                  std::to_string(kMaxAnimals));
    } else if (name == "--generations") {
      o.generations = static_cast<int>(
          parse_whole(name, value, 1, 100000, "a whole number of generations >= 1"));
    } else if (name == "--with-records") {
      o.with_records = parse_share(name, value);
    } else if (name == "--records") {
      o.records = parse_record_range(name, value);
    } else if (name == "--effects") {
      o.effect_levels = parse_level_list(name, value);
    } else if (name == "--herd-year-seasons" || name == "--parities") {
      const int levels = static_cast<int>(parse_whole(
          name, value, 1, std::numeric_limits<int>::max(), "a whole number of levels >= 1"));
      (name == "--parities" ? parities : herd_year_seasons) = levels;
    } else if (name == "--covariates") {
      o.covariates = static_cast<int>(
          parse_whole(name, value, 0, 1000, "a whole number of covariates from 0 to 1000"));
    } else if (name == "--va") {
      o.va = parse_real(name, value, 0.0, "a variance >= 0");
    } else if (name == "--vpe") {
      o.vpe = parse_real(name, value, 0.0, "a variance >= 0");
    } else if (name == "--ve") {
      o.ve = parse_real(name, value, 0.0, "a variance >= 0");
    } else if (name == "--mean") {
      o.mean = parse_real(name, value, -std::numeric_limits<double>::max(), "a real number");
    } else if (name == "--seed") {
      o.seed = static_cast<std::uint64_t>(parse_whole(
          name, value, 0, std::numeric_limits<std::int64_t>::max(), "a whole number >= 0"));
    } else if (name == "--chain") {
      o.chain = parse_chain(name, value);
    } else if (name == "--answer-seed") {
      o.answer_seed = parse_whole(name, value, 1, kMaxAnswerSeed,
                                  "a whole number from 1 to " + std::to_string(kMaxAnswerSeed));
    } else if (name == "--sires") {
      o.sires = parse_whole(name, value, 1, kMaxAnimals, "a whole number of sires per generation >= 1");
    } else if (name == "--pedigree-order") {
      if (value == "shuffled") o.pedigree_order = PedigreeOrder::shuffled;
      else if (value == "generation") o.pedigree_order = PedigreeOrder::generation;
      else fail(name, value, "'shuffled' or 'generation'");
    } else {
      throw OptionError("unexpected argument '" + value + "' (see --help)");
    }
  }
  std::vector<int> leading;
  std::vector<LevelPattern> patterns;
  if (herd_year_seasons > 0) leading.push_back(herd_year_seasons), patterns.push_back(LevelPattern::herd_year_season);
  if (parities > 0) leading.push_back(parities), patterns.push_back(LevelPattern::parity);
  o.effect_levels.insert(o.effect_levels.begin(), leading.begin(), leading.end());
  patterns.resize(o.effect_levels.size(), LevelPattern::uniform);
  o.effect_patterns = patterns;
  if (!parsed.help_requested && !parsed.version_requested) check_simulate_options(o);
  return parsed;
}

void check_simulate_options(const SimulateOptions& o) {
  if (o.out_dir.empty()) throw OptionError("option --out: missing; expected the output directory");
  if (o.generations > 1 && o.animals < 2 * static_cast<std::int64_t>(o.generations))
    throw OptionError("options --animals/--generations: " + std::to_string(o.animals) +
                      " animals in " + std::to_string(o.generations) +
                      " generations; expected at least 2 animals per generation "
                      "(a sire and a dam for the next)");
  const std::int64_t with_records = std::llround(o.with_records * static_cast<double>(o.animals));
  if (with_records < 3)
    throw OptionError("option --with-records: gives " + std::to_string(with_records) +
                      " animals with records; expected at least 3");
  const std::int64_t min_records = with_records * o.records.min;
  for (std::size_t j = 0; j < o.effect_levels.size(); ++j)
    if (o.effect_levels[j] > min_records)
      throw OptionError("option --effects: effect " + std::to_string(j + 1) + " has " +
                        std::to_string(o.effect_levels[j]) +
                        " levels but there may be only " + std::to_string(min_records) +
                        " records; expected at most that many levels so every level occurs");
}

std::string simulate_usage_text() {
  return R"(Usage: repgibbs-simulate --out DIR [options]

Simulates an animal model with repeated records and writes DIR/data.txt,
DIR/pedi.txt, DIR/answers.txt (console answers for repgibbs) and DIR/truth.txt
(the true parameters and effects).

Model: y = mean + sum of fixed-effect levels + sum of slope*covariate
           + a(animal) + pe(animal) + e
Founders a ~ N(0, VA); later animals a = (a_sire + a_dam)/2 + N(0, VA/2);
pe ~ N(0, VPe) per animal with records; e ~ N(0, VE) per record.

Options (defaults in brackets):
  --out DIR               output directory, created if missing (required)
  --animals N             pedigree size [1000]
  --generations G         generations; generation 0 are founders [5]
  --sires N               sires per generation [a tenth of the males]; with
                          it the population becomes inbred and a follows its
                          genetics: a = (a_sire + a_dam)/2
                          + N(0, VA (1/2 - (F_sire + F_dam)/4))
  --with-records SHARE    share of the pedigree with records, the youngest
                          animals; e.g. 0.5 or 2/3 [2/3]
  --records K|MIN..MAX    records per animal with records [4]
  --effects L1,L2,...     levels of each fixed effect; empty for none [10]
  --herd-year-seasons N   a first fixed effect of N herd-year-seasons: an
                          animal's records fall in consecutive levels from a
                          random start (before the effects of --effects)
  --parities P            then a parity effect: an animal's k-th record has
                          parity min(k, P)
  --covariates C          number of covariates, values ~ N(30, 5^2) [1]
  --va X  --vpe X  --ve X true variances [2.0, 1.0, 1.5]
  --mean X                overall mean [50]
  --seed S                seed of the simulation [1]
  --chain LENGTH,BURNIN,LAG   chain settings written into answers.txt
  --default-chain         answers.txt asks for the program's default chain [default]
  --answer-seed S         seed written into answers.txt (1..2147483646);
                          without it answers.txt asks for the default seed
  --pedigree-order shuffled|generation   line order of pedi.txt [shuffled]
  --help                  show this text and exit
  --version               show the version and exit

Numbering: animals with records are 1..nanimdata, the others nanimdata+1..nped.
The same options and seed give byte-identical files.

Exit status: 0 written, 1 the files could not be written, 2 wrong command line.
)";
}
