/*
 * Parses the command line of repgibbs-simulate into SimulateOptions. ApplyCommandLine feeds each
 * argument to a row of kOptions, which holds the option's name, value placeholder, help text and
 * handler. The handlers check each value and store it in a Parsing, which keeps
 * --herd-year-seasons and --parities apart from --effects. ParseSimulateOptions then puts those
 * two in front of the --effects levels with their level patterns and calls CheckSimulateOptions
 * for the rules that involve several options. The same table produces the --help text. Every
 * rejected value throws UsageError naming the option, the value and what was expected.
 */
#include "simulate_options.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "io/command_line.h"
#include "trait_truth.h"

namespace simulate {

namespace {

// Largest pedigree we accept; beyond it the int32 animal numbers could
// overflow in the data sizes derived from it.
constexpr std::int64_t kMaxAnimals = 200'000'000;
// Upper bound of --records, for both K and MIN..MAX.
constexpr int kMaxRecordsPerAnimal = 1000;
constexpr std::int64_t kMaxAnswerSeed = 2147483646;

// [[noreturn]] lets callers use Fail inside a branch and fall through without returning a value.
[[noreturn]] void Fail(const std::string& option, const std::string& value, const std::string& expected) {
  throw UsageError(BadOptionValue(option, expected, value));
}

std::int64_t WholeOption(const std::string& option, const std::string& text, std::int64_t min, std::int64_t max,
                        const std::string& expected) {
  const auto value = WholeOptionValue(text, min, max);
  // When WholeOptionValue yields nothing, the option fails with `expected` as its explanation.
  if (!value) Fail(option, text, expected);
  return *value;
}

double RealOption(const std::string& option, const std::string& text, double min, const std::string& expected,
                 double max = std::numeric_limits<double>::max()) {
  const auto value = NumberOptionValue(text);
  // Both bounds are inclusive; without `max`, any value up to the largest double passes.
  if (!value || *value < min || *value > max) Fail(option, text, expected);
  return *value;
}

// The observations are written with four decimals: a mean or a variance
// beyond these makes values no file line holds (and squares the program
// reading them cannot add up).
constexpr double kLargestMean = 1e15;
constexpr double kLargestVariance = 1e15;

// There is always at least one part. Empty text gives one empty part, and "2,0.5,1" gives "2",
// "0.5", "1". When no separator is left, substr with npos takes the rest of the text.
std::vector<std::string> Split(const std::string& text, char separator) {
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
double ParseShare(const std::string& option, const std::string& text) {
  // Example: "2/3" parses 2 and 3 and gives 0.6667. Each side must be a number >= 0, and the
  // denominator is tested for zero before dividing. The result must land in (0, 1], so "0" and
  // "3/2" both fail.
  const std::string expected = "a share in (0, 1], e.g. 0.6667 or 2/3";
  double share;
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) {
    share = RealOption(option, text, 0.0, expected);
  } else {
    const double num = RealOption(option, text.substr(0, slash), 0.0, expected);
    const double den = RealOption(option, text.substr(slash + 1), 0.0, expected);
    if (den == 0.0) Fail(option, text, expected);
    share = num / den;
  }
  if (!(share > 0.0 && share <= 1.0)) Fail(option, text, expected);
  return share;
}

// "4" or "2..5".
RecordCountRange ParseRecordRange(const std::string& option, const std::string& text) {
  const std::string expected = "records per animal as K or MIN..MAX, whole numbers from 1 to " +
                               std::to_string(kMaxRecordsPerAnimal) + " with MIN <= MAX";
  RecordCountRange range;
  const std::size_t dots = text.find("..");
  if (dots == std::string::npos) {
    // "4" gives min = max = 4, and "2..5" gives 2 and 5; "5..2" passes each bound but fails the
    // MIN <= MAX test.
    range.min = range.max = static_cast<int>(WholeOption(option, text, 1, kMaxRecordsPerAnimal, expected));
  } else {
    range.min = static_cast<int>(WholeOption(option, text.substr(0, dots), 1, kMaxRecordsPerAnimal, expected));
    range.max = static_cast<int>(WholeOption(option, text.substr(dots + 2), 1, kMaxRecordsPerAnimal, expected));
    if (range.min > range.max) Fail(option, text, expected);
  }
  return range;
}

std::vector<int> ParseLevelList(const std::string& option, const std::string& text) {
  std::vector<int> levels;
  // This early return is needed because Split("") yields one empty part, which would otherwise
  // fail as a level count.
  if (text.empty()) return levels;  // no fixed effects
  for (const std::string& part : Split(text, ','))
    levels.push_back(
        static_cast<int>(WholeOption(option, part, 1, std::numeric_limits<int>::max(),
                                    "comma-separated level counts (whole numbers >= 1), or an empty value for none")));
  return levels;
}

ChainAnswer ParseChain(const std::string& option, const std::string& text) {
  const std::string expected = "LENGTH,BURNIN,LAG with LENGTH >= 1, 0 <= BURNIN < LENGTH, LAG >= 1";
  const std::vector<std::string> parts = Split(text, ',');
  // Exactly three fields. "1000,1000,1" is rejected because the burn-in must leave at least one
  // sweep.
  if (parts.size() != 3) Fail(option, text, expected);
  ChainAnswer chain;
  // An explicit chain; --default-chain resets `chain` to ChainAnswer{}, and on the command line
  // the later of the two options wins.
  chain.useProgramDefaults = false;
  // Each field is capped at the int32 maximum, which keeps every value within a 32-bit whole
  // number.
  const std::int64_t big = std::numeric_limits<std::int32_t>::max();
  chain.length = WholeOption(option, parts[0], 1, big, expected);
  chain.burnin = WholeOption(option, parts[1], 0, big, expected);
  chain.lag = WholeOption(option, parts[2], 1, big, expected);
  if (chain.burnin >= chain.length) Fail(option, text, expected);
  return chain;
}

// What the command line says, with the leading effects still apart from
// those of --effects until all options are read.
struct Parsing {
  // The leading effects are counted here and merged only after all options are read, so their
  // place among the effects does not depend on where they appear on the command line.
  ParsedCommandLine parsed;
  int herdYearSeasons = 0, parities = 0;
};
using Argument = CommandArgument;

SimulateOptions& Of(Parsing& p) { return p.parsed.options; }

void Out(Parsing& p, const Argument& a) {
  // Stored before the emptiness test, but Fail throws, so an empty directory never survives
  // parsing.
  Of(p).outDir = a.value;
  if (a.value.empty()) Fail(a.name, a.value, "a directory name");
}

void Levels(Parsing& p, const Argument& a) {
  const int levels = static_cast<int>(
      WholeOption(a.name, a.value, 1, std::numeric_limits<int>::max(), "a whole number of levels >= 1"));
  (a.name == "--parities" ? p.parities : p.herdYearSeasons) = levels;
}

void Order(Parsing& p, const Argument& a) {
  if (a.value == "shuffled")
    Of(p).pedigreeOrder = PedigreeOrder::kShuffled;
  else if (a.value == "generation")
    Of(p).pedigreeOrder = PedigreeOrder::kGeneration;
  else
    Fail(a.name, a.value, "'shuffled' or 'generation'");
}

double Variance(const Argument& a) {
  // Variances from 0 to 1e15 inclusive, so a variance of 0 switches that component off.
  return RealOption(a.name, a.value, 0.0, "a variance from 0 to 1e15", kLargestVariance);
}

// The upper triangle of a covariance matrix, row by row: "2,0.5,1".
std::vector<double> UpperTriangle(const Argument& a) {
  std::vector<double> values;
  for (const std::string& part : Split(a.value, ','))
    values.push_back(RealOption(a.name, part, -std::numeric_limits<double>::max(),
                               "the upper triangle of a covariance matrix row by row, e.g. 2,0.5,1 for two traits"));
  return values;
}

// "K=V": effect K (1 or more) is random with variance V.
void RandomEffectOption(Parsing& p, const Argument& a) {
  const std::string expected = "K=V, effect K (1, 2, ...) random with variance V from 0 to 1e15";
  const std::size_t equals = a.value.find('=');
  if (equals == std::string::npos) Fail(a.name, a.value, expected);
  const int effect = static_cast<int>(
      WholeOption(a.name, a.value.substr(0, equals), 1, std::numeric_limits<int>::max(), expected));
  const double variance = RealOption(a.name, a.value.substr(equals + 1), 0.0, expected, kLargestVariance);
  auto& effects = Of(p).randomEffects;
  // Keeps randomEffects sorted by effect number: `at` is the first entry not below the new one.
  // Example: with {1, 4}, adding 3 inserts before 4, giving {1, 3, 4}; adding 4 again is reported
  // as given twice.
  auto at = std::find_if(effects.begin(), effects.end(), [&](const auto& r) { return r.effect >= effect; });
  if (at != effects.end() && at->effect == effect)
    throw UsageError("option --random-effect: effect " + std::to_string(effect) + " is given twice");
  effects.insert(at, {effect, variance});
}

// In the order of --help.
constexpr Option<Parsing> kOptions[] = {
    {"--out", "DIR", "  --out DIR               output directory, created if missing (required)\n", Out},
    {"--animals", "N", "  --animals N             pedigree size [1000]\n",
     [](Parsing& p, const Argument& a) {
       // At least 3 animals; CheckSimulateOptions also requires 3 animals with records.
       Of(p).animals = WholeOption(a.name, a.value, 3, kMaxAnimals,
                                  "a whole number of pedigree animals from 3 to " + std::to_string(kMaxAnimals));
     }},
    {"--generations", "G", "  --generations G         generations; generation 0 are founders [5]\n",
     [](Parsing& p, const Argument& a) {
       // 1 to 100000 generations; the minimum of two animals per generation is checked later
       // against --animals.
       Of(p).generations =
           static_cast<int>(WholeOption(a.name, a.value, 1, 100000, "a whole number of generations >= 1"));
     }},
    {"--sires", "N",
     "  --sires N               sires per generation [a tenth of the males]; with\n"
     "                          it the population becomes inbred and a follows its\n"
     "                          genetics: a = (a_sire + a_dam)/2\n"
     "                          + N(0, VA (1/2 - (F_sire + F_dam)/4))\n",
     [](Parsing& p, const Argument& a) {
       // Sires per generation are capped at the pedigree limit; no check here compares them with
       // the males actually born.
       Of(p).sires = WholeOption(a.name, a.value, 1, kMaxAnimals, "a whole number of sires per generation >= 1");
     }},
    {"--with-records", "SHARE",
     "  --with-records SHARE    share of the pedigree with records, the youngest\n"
     "                          animals; e.g. 0.5 or 2/3 [2/3]\n",
     [](Parsing& p, const Argument& a) { Of(p).withRecords = ParseShare(a.name, a.value); }},
    {"--records", "K|MIN..MAX", "  --records K|MIN..MAX    records per animal with records [4]\n",
     [](Parsing& p, const Argument& a) { Of(p).records = ParseRecordRange(a.name, a.value); }},
    {"--effects", "L1,L2,...", "  --effects L1,L2,...     levels of each fixed effect; empty for none [10]\n",
     [](Parsing& p, const Argument& a) { Of(p).effectLevels = ParseLevelList(a.name, a.value); }},
    {"--herd-year-seasons", "N",
     "  --herd-year-seasons N   a first fixed effect of N herd-year-seasons: an\n"
     "                          animal's records fall in consecutive levels from a\n"
     "                          random start (before the effects of --effects)\n",
     Levels},
    {"--parities", "P",
     "  --parities P            then a parity effect: an animal's k-th record has\n"
     "                          parity min(k, P)\n",
     Levels},
    {"--covariates", "C", "  --covariates C          number of covariates, values ~ N(30, 5^2) [1]\n",
     [](Parsing& p, const Argument& a) {
       // 0 covariates are allowed; the constant-covariate check in the data writer then has
       // nothing to test.
       Of(p).covariates =
           static_cast<int>(WholeOption(a.name, a.value, 0, 1000, "a whole number of covariates from 0 to 1000"));
     }},
    {"--va", "X", "  --va X  --vpe X  --ve X true variances [2.0, 1.0, 1.5]\n",
     [](Parsing& p, const Argument& a) { Of(p).va = Variance(a); }},
    {"--vpe", "X", "", [](Parsing& p, const Argument& a) { Of(p).vpe = Variance(a); }},
    {"--ve", "X", "", [](Parsing& p, const Argument& a) { Of(p).ve = Variance(a); }},
    {"--traits", "T",
     "  --traits T              T traits per record (1 to 10), correlated by G0, P0\n"
     "                          and R0; without it one trait of --va, --vpe, --ve\n",
     [](Parsing& p, const Argument& a) {
       // 1 to 10 traits; 0, the default, means the single-trait model of --va, --vpe and --ve.
       Of(p).traits = static_cast<int>(WholeOption(a.name, a.value, 1, 10, "a whole number of traits from 1 to 10"));
     }},
    {"--g0", "S11,S12,...,STT",
     "  --g0 S11,S12,...,STT    with --traits: the additive genetic covariance matrix\n"
     "                          G0, its upper triangle row by row [VA on the\n"
     "                          diagonal, genetic correlations 0.5]\n",
     [](Parsing& p, const Argument& a) { Of(p).g0 = UpperTriangle(a); }},
    {"--p0", "S11,...", "  --p0 S11,...  --r0 S11,...  permanent environmental and residual\n"
                        "                          covariance matrices [VPe, correlations 0.3; VE, 0.2]\n",
     [](Parsing& p, const Argument& a) { Of(p).p0 = UpperTriangle(a); }},
    {"--r0", "S11,...", "", [](Parsing& p, const Argument& a) { Of(p).r0 = UpperTriangle(a); }},
    {"--missing", "SHARE",
     "  --missing SHARE         with --traits: share of observations missing, each\n"
     "                          independently (a record keeps at least one) [0]\n",
     [](Parsing& p, const Argument& a) {
       const double share = RealOption(a.name, a.value, 0.0, "a share from 0 to below 1");
       // A share of 1 would drop every observation before the keep-one rule restored one per
       // record, so it is excluded.
       if (!(share < 1.0)) Fail(a.name, a.value, "a share from 0 to below 1");
       Of(p).missingShare = share;
     }},
    {"--missing-code", "X",
     "  --missing-code X        the number written for a missing observation [-9999],\n"
     "                          as repgibbs --missing reads it\n",
     [](Parsing& p, const Argument& a) {
       // Any real value is accepted as the missing code, with no test against the range of
       // simulated observations.
       Of(p).missingCode = RealOption(a.name, a.value, -std::numeric_limits<double>::max(), "a real number");
     }},
    {"--random-effect", "K=V",
     "  --random-effect K=V     effect K (numbered as in data.txt) is random: its\n"
     "                          levels ~ N(0, V), not centred; repeatable\n",
     RandomEffectOption, "", true},
    {"--mean", "X", "  --mean X                overall mean [50]\n",
     [](Parsing& p, const Argument& a) {
       // The mean is bounded by kLargestMean on both sides, since observations are written with
       // four decimals.
       Of(p).mean = RealOption(a.name, a.value, -kLargestMean, "a real number from -1e15 to 1e15", kLargestMean);
     }},
    {"--seed", "S", "  --seed S                seed of the simulation [1]\n",
     [](Parsing& p, const Argument& a) {
       // Limited to 0..int64 max and then cast, so seeds above 2^63 - 1 cannot be given.
       Of(p).seed = static_cast<std::uint64_t>(
           WholeOption(a.name, a.value, 0, std::numeric_limits<std::int64_t>::max(), "a whole number >= 0"));
     }},
    {"--chain", "LENGTH,BURNIN,LAG", "  --chain LENGTH,BURNIN,LAG   chain settings written into answers.txt\n",
     [](Parsing& p, const Argument& a) { Of(p).chain = ParseChain(a.name, a.value); }},
    {"--default-chain", "", "  --default-chain         answers.txt asks for the program's default chain [default]\n",
     [](Parsing& p, const Argument&) { Of(p).chain = ChainAnswer{}; }},
    {"--answer-seed", "S",
     "  --answer-seed S         seed written into answers.txt (1..2147483646);\n"
     "                          without it answers.txt asks for the default seed\n",
     [](Parsing& p, const Argument& a) {
       // Range 1..kMaxAnswerSeed inclusive; without this option answerSeed keeps its default and
       // answers.txt asks for the default seed.
       Of(p).answerSeed = WholeOption(a.name, a.value, 1, kMaxAnswerSeed,
                                      "a whole number from 1 to " + std::to_string(kMaxAnswerSeed));
     }},
    {"--pedigree-order", "shuffled|generation",
     "  --pedigree-order shuffled|generation   line order of pedi.txt [shuffled]\n", Order},
    {"--help", "", "  --help                  show this text and exit\n",
     [](Parsing& p, const Argument&) { p.parsed.helpRequested = true; }},
    {"--version", "", "  --version               show the version and exit\n",
     [](Parsing& p, const Argument&) { p.parsed.versionRequested = true; }},
    {"", "", "",
     [](Parsing&, const Argument& a) { throw UsageError("unexpected argument '" + a.value + "' (see --help)"); }},
};

}  // namespace

ParsedCommandLine ParseSimulateOptions(std::span<const std::string> args) {
  Parsing parsing;
  ApplyCommandLine(args, kOptions, parsing);
  ParsedCommandLine& parsed = parsing.parsed;
  SimulateOptions& o = parsed.options;
  const int herdYearSeasons = parsing.herdYearSeasons, parities = parsing.parities;
  std::vector<int> leading;
  std::vector<LevelPattern> patterns;
  // Order: herd-year-seasons first, then parities, then --effects. Example: --herd-year-seasons 20
  // --parities 3 --effects 10,5 gives levels {20, 3, 10, 5} and patterns {herd-year-season,
  // parity, uniform, uniform}. --random-effect K counts effects in this merged order.
  if (herdYearSeasons > 0) leading.push_back(herdYearSeasons), patterns.push_back(LevelPattern::kHerdYearSeason);
  if (parities > 0) leading.push_back(parities), patterns.push_back(LevelPattern::kParity);
  o.effectLevels.insert(o.effectLevels.begin(), leading.begin(), leading.end());
  // The effects of --effects get the uniform pattern, filled in by the resize.
  patterns.resize(o.effectLevels.size(), LevelPattern::kUniform);
  o.effectPatterns = patterns;
  // Help and version skip the checks, so `--help` alone works without --out.
  if (!parsed.helpRequested && !parsed.versionRequested) CheckSimulateOptions(o);
  return parsed;
}

void CheckSimulateOptions(const SimulateOptions& o) {
  if (o.outDir.empty()) throw UsageError("option --out: missing; expected the output directory");
  // With a single generation only founders exist, so no per-generation minimum applies.
  if (o.generations > 1 && o.animals < 2 * static_cast<std::int64_t>(o.generations))
    throw UsageError("options --animals/--generations: " + std::to_string(o.animals) + " animals in " +
                      std::to_string(o.generations) +
                      " generations; expected at least 2 animals per generation "
                      "(a sire and a dam for the next)");
  // Rounded to the nearest whole number. Example: the default 2/3 of 1000 animals is 666.67, which
  // gives 667.
  const std::int64_t withRecords = std::llround(o.withRecords * static_cast<double>(o.animals));
  if (withRecords < 3)
    throw UsageError("option --with-records: gives " + std::to_string(withRecords) +
                      " animals with records; expected at least 3");
  // A nonzero missing share also counts, since missing observations exist only with several
  // traits.
  const bool matrices = !o.g0.empty() || !o.p0.empty() || !o.r0.empty() || o.missingShare > 0.0;
  if (o.traits == 0 && matrices)
    throw UsageError("options --g0, --p0, --r0 and --missing describe several traits; give --traits T too");
  // The upper triangle has T(T+1)/2 entries: 3 for two traits, 6 for three. A matrix left empty
  // passes here.
  const std::size_t values = std::size_t(o.traits) * std::size_t(o.traits + 1) / 2;
  for (const auto& [name, m] : {std::pair{"--g0", &o.g0}, std::pair{"--p0", &o.p0}, std::pair{"--r0", &o.r0}}) {
    if (!m->empty() && m->size() != values)
      throw UsageError(std::string("option ") + name + ": " + std::to_string(m->size()) + " values; expected the " +
                        std::to_string(values) + " of the upper triangle of a " + std::to_string(o.traits) + " x " +
                        std::to_string(o.traits) + " matrix, row by row");
  }
  // Called only for its checks; the matrices it builds are discarded here.
  if (o.traits > 0) CovariancesOf(o);  // each matrix positive definite
  // Effects are numbered 1..effectLevels.size() over the merged list, so the leading effects count
  // too.
  for (const auto& r : o.randomEffects)
    if (r.effect > static_cast<int>(o.effectLevels.size()))
      throw UsageError("option --random-effect: effect " + std::to_string(r.effect) + " of " +
                        std::to_string(o.effectLevels.size()) +
                        " effects; expected the number of an effect of --herd-year-seasons, --parities or --effects");
  // Random effects and --traits cannot be combined; the check comes after the effect-number check,
  // so a bad number is reported first.
  if (o.traits > 0 && !o.randomEffects.empty())
    throw UsageError("option --random-effect: random effects are simulated for one trait only; leave out --traits");
  // The fewest records the data set can have: every animal with records has at least records.min
  // of them. Example: 667 * 4 = 2668. No effect may have more levels than this, since
  // PlaceEveryLevel gives each level a record of its own.
  const std::int64_t minRecords = withRecords * o.records.min;
  for (std::size_t j = 0; j < o.effectLevels.size(); ++j)
    if (o.effectLevels[j] > minRecords)
      throw UsageError("option --effects: effect " + std::to_string(j + 1) + " has " +
                        std::to_string(o.effectLevels[j]) + " levels but there may be only " +
                        std::to_string(minRecords) +
                        " records; expected at most that many levels so every level occurs");
}

// A linear search of randomEffects; nullopt means the effect is fixed.
std::optional<double> RandomEffectVariance(const SimulateOptions& options, int effect) {
  for (const auto& r : options.randomEffects)
    if (r.effect == effect) return r.variance;
  return std::nullopt;
}

std::string SimulateUsageText() {
  // The option list in the middle is produced from kOptions, so the help text follows the table's
  // rows and order.
  return R"(Usage: repgibbs-simulate --out DIR [options]

Simulates an animal model with repeated records and writes DIR/data.txt,
DIR/pedi.txt, DIR/answers.txt (console answers for repgibbs) and DIR/truth.txt
(the true parameters and effects).

Model: y = mean + sum of fixed-effect levels + sum of slope*covariate
           + a(animal) + pe(animal) + e
Fixed-effect levels ~ N(0, 1), centred; those of a random effect ~ N(0, V).
Founders a ~ N(0, VA); later animals a = (a_sire + a_dam)/2 + N(0, VA/2);
pe ~ N(0, VPe) per animal with records; e ~ N(0, VE) per record.

Options (defaults in brackets):
)" + OptionsHelp(kOptions) +
         R"(
With --traits T each record ends with T observations, the additive effects
of an animal are N(0, G0) correlated through the pedigree, its permanent
effects N(0, P0) and a record's residuals N(0, R0); every trait has its own
fixed effects and slopes. truth.txt then names each variance and covariance
as repgibbs labels them (VE_1, CE_1_2, VA_1, CA_1_2, VPe_1, CPe_1_2, ...) with
h2_t, rep_t and the correlations rA_t_s, rPe_t_s, rE_t_s, and has a trait
column before the value.

Numbering: animals with records are 1..nanimdata, the others nanimdata+1..nped.
The same options and seed give byte-identical files.

Exit status: 0 written, 1 the files could not be written, 2 wrong command line.
)";
}

}  // namespace simulate
