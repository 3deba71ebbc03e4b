/*
 * Turns the program's arguments into a RepgibbsCommandLine through the table kOptions, whose rows
 * pair each option with its help text, its part of the usage line and a handler that checks and
 * stores its value. ParseRepgibbsCommandLine applies the given arguments first and stops there for
 * --help or --version. It then fills in what --recommended stands for, rereads priors when there
 * are several traits, refuses options that do not fit several traits, and last checks the options
 * against each other. Checks that depend on options given later on the line wait for that last
 * step, through flags the handlers set such as streamGiven, missingGiven and
 * firstSingleTraitPriorError.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "io/command_line.h"
#include "io/strict_number.h"
#include "sampler/trait_matrix.h"

namespace {

// Chains beyond the cores of any machine this runs on only wait for each other.
constexpr std::int32_t kMaxChains = 256;

// --recommended runs a chain per core up to this many: enough chains for
// R-hat to compare, each on a core of its own.
constexpr unsigned kRecommendedChains = 4;

using Row = Option<RepgibbsCommandLine>;
using Argument = CommandArgument;

void Engine(RepgibbsCommandLine& c, const Argument& a) {
  // Only the two words are accepted, and any other value is a usage error; "dense" selects the
  // dense engine and "sparse" the sparse one.
  if (a.value != "dense" && a.value != "sparse") throw UsageError(BadOptionValue(a.name, "sparse or dense", a.value));
  c.options.engine = a.value == "dense" ? EngineKind::kDense : EngineKind::kSparse;
}

void Generator(RepgibbsCommandLine& c, const Argument& a) {
  // An empty result from ParseGeneratorKind means the name is not one of kGeneratorNames, and that
  // list is quoted in the message.
  const auto kind = ParseGeneratorKind(a.value);
  if (!kind) throw UsageError(BadOptionValue(a.name, kGeneratorNames, a.value));
  c.options.generator = *kind;
}

void Stream(RepgibbsCommandLine& c, const Argument& a) {
  const std::string& value = a.value;
  // A number beyond 64 bits gets its own message, giving the range of stream numbers, before the
  // general check could report it as merely not a number.
  if (StartsWithTooLarge<std::uint64_t>(value))
    throw UsageError("--stream " + value + " is too large; the streams are numbered 0 to " +
                     std::to_string(std::numeric_limits<std::uint64_t>::max()));
  if (ReadNumberText(value, c.options.stream) != NumberText::kNumber)
    throw UsageError(BadOptionValue(a.name, "a whole number 0 or more", value));
  // Noted apart from the value, so CheckCombinations can tell that --stream was given whatever its
  // number, and refuse it without xoshiro256.
  c.streamGiven = true;
}

void Deviates(RepgibbsCommandLine& c, const Argument& a) {
  const auto kind = ParseDeviateKind(a.value);
  if (!kind) throw UsageError(BadOptionValue(a.name, kDeviateNames, a.value));
  c.options.deviates = *kind;
}

void FixedCodingOption(RepgibbsCommandLine& c, const Argument& a) {
  // The coding is looked up by its word, so only effect or reference is accepted.
  const auto coding = FixedCodingNamed(a.value);
  if (!coding) throw UsageError(BadOptionValue(a.name, "effect or reference", a.value));
  c.options.fixedCoding = *coding;
}

void Prior(RepgibbsCommandLine& c, const Argument& a) {
  // Every text is kept, even one ParsePrior accepts, because CheckTraitOptions reparses all of
  // them as covariance priors once --traits is known.
  c.priorTexts.push_back(a.value);
  const auto error = ParsePrior(a.value, c.options.priors);
  if (!error) return;
  // A scale matrix (more than one value after nu) or a matrix's prior named
  // by its word is read once --traits is known; anything else is wrong as it
  // stands.
  if (std::count(a.value.begin(), a.value.end(), ',') < 2 && !NamesCovariancePrior(a.value)) throw UsageError(*error);
  // Only the first deferred error is kept; CheckCombinations throws it when no --traits was given,
  // and with --traits the texts are read again instead. For example, "VA=4,1,0.5,1" has three
  // commas, so its failure here is deferred.
  if (c.firstSingleTraitPriorError.empty()) c.firstSingleTraitPriorError = *error;
}

void Traits(RepgibbsCommandLine& c, const Argument& a) {
  // The bound kMaxTraits keeps the int32 cast below in range.
  const auto traits = WholeOptionValue(a.value, 1, kMaxTraits);
  if (!traits)
    throw UsageError(BadOptionValue(a.name, "a whole number of traits from 1 to " + std::to_string(kMaxTraits), a.value));
  c.options.traits = std::int32_t(*traits);
}

void Missing(RepgibbsCommandLine& c, const Argument& a) {
  const auto value = NumberOptionValue(a.value);
  if (!value) throw UsageError(BadOptionValue(a.name, "a number (the value data.txt holds for a missing observation)", a.value));
  c.options.missingObservation = *value;
  // Remembered so that CheckCombinations can refuse --missing without --traits, whatever value was
  // given.
  c.missingGiven = true;
}

// Effects are numbered as in the dialogue; whether K is one of them is
// known only from its answers (driver/run.cc).
void RandomEffect(RepgibbsCommandLine& c, const Argument& a) {
  // The upper bound is the int32 maximum, so the cast below keeps the number unchanged.
  const auto effect = WholeOptionValue(a.value, 1, std::numeric_limits<std::int32_t>::max());
  if (!effect)
    throw UsageError(BadOptionValue(a.name, "the number of an effect of the model (1, 2, ...)", a.value));
  std::vector<std::int32_t>& effects = c.options.randomEffects;
  // Inserting at lower_bound keeps randomEffects ascending, so --random-effect 3 --random-effect 1
  // gives {1, 3}, and CheckCombinations can use binary_search on it.
  const auto at = std::lower_bound(effects.begin(), effects.end(), std::int32_t(*effect));
  // An equal element at the insertion point means the effect was already given.
  if (at != effects.end() && *at == *effect) throw UsageError("--random-effect " + a.value + " is given twice");
  effects.insert(at, std::int32_t(*effect));
}

void Chains(RepgibbsCommandLine& c, const Argument& a) {
  // From 1 to kMaxChains, so the int32 cast keeps the value, and chains - 1 in CheckCombinations
  // is never negative.
  const auto chains = WholeOptionValue(a.value, 1, kMaxChains);
  if (!chains)
    throw UsageError(BadOptionValue(a.name, "a whole number from 1 to " + std::to_string(kMaxChains), a.value));
  c.options.chains = std::int32_t(*chains);
}

void CheckpointEvery(RepgibbsCommandLine& c, const Argument& a) {
  const auto minutes = NumberOptionValue(a.value);
  // Writing !(x > 0) instead of x <= 0 also refuses NaN, because every comparison with NaN is
  // false; values above 1e7 minutes are refused too.
  if (!minutes || !(*minutes > 0.0) || *minutes > 1e7)
    throw UsageError(BadOptionValue(a.name, "a number of minutes above 0 (fractions allowed)", a.value));
  c.options.checkpointMinutes = *minutes;
}

void ProgressEvery(RepgibbsCommandLine& c, const Argument& a) {
  const auto seconds = NumberOptionValue(a.value);
  // As with minutes, the negated comparison refuses NaN; here 0 itself is allowed.
  if (!seconds || !(*seconds >= 0.0) || *seconds > 1e9)
    throw UsageError(BadOptionValue(a.name, "a number of seconds, 0 or more", a.value));
  c.options.progressEvery = *seconds;
}

void Sampler(RepgibbsCommandLine& c, const Argument& a) {
  const auto kind = ParseSamplerKind(a.value);
  if (!kind) throw UsageError(BadOptionValue(a.name, kSamplerNames, a.value));
  c.options.sampler = *kind;
}

// Reached through the last row of kOptions, the one with an empty name, for an argument that is
// not an option.
void Operand(RepgibbsCommandLine&, const Argument& a) {
  throw UsageError("unknown argument '" + a.value + "' (the program takes no files; see --help)");
}

// In the order of --help; the usage line lists them in the same order.
constexpr Row kOptions[] = {
    {"--recommended", "",
     "  --recommended        the analysis to publish: --deviates exact --sampler\n"
     "                       joint-expanded --generator xoshiro256 --chains N, with N the\n"
     "                       cores, at most 4 (--sampler joint with --prior VA or VPe).\n"
     "                       Any of these given beside it wins; run.json records what it\n"
     "                       stood for. Another chain than the default's, same seed\n",
     [](RepgibbsCommandLine& c, const Argument&) { c.recommended = true; }, "[--recommended]"},
    {"--engine", "sparse|dense",
     "  --engine sparse      equations stored sparse (default): fast, little memory\n"
     "  --engine dense       the dense reference engine; the same chain to the last bit\n",
     Engine, "[--engine sparse|dense]"},
    {"--generator", "classic|xoshiro256",
     "  --generator classic  the multiplicative congruential generator 16807 mod 2^31-1\n"
     "                       (default; its period is 2147483646 numbers, and the program\n"
     "                       warns when a run would draw more)\n"
     "  --generator xoshiro256  xoshiro256** (period 2^256-1), seeded from the seed answer\n",
     Generator, "[--generator classic|xoshiro256 [--stream N]]"},
    {"--stream", "N",
     "  --stream N           with xoshiro256: independent stream N (0 = the seed alone;\n"
     "                       streams are 2^128 numbers apart), for chains run side by side\n",
     Stream},
    {"--deviates", "approximate|exact",
     "  --deviates exact     normal deviates by an exact inverse normal (Wichura's AS 241)\n"
     "                       instead of the default single-precision approximation\n"
     "                       (error up to 4.5e-4); for results to publish and weakly\n"
     "                       identified VA. Another chain than the default's, same seed\n",
     Deviates, "\n[--deviates approximate|exact]"},
    {"--prior", "VE|VA|VPe|Vef<K>=nu,S2",
     "  --prior VA=nu,S2     scaled inverse chi-square prior of VA (also VE, VPe, VefK of a\n"
     "                       random effect K; one --prior each) with nu degrees of\n"
     "                       freedom and scale S2; without it the prior is flat\n",
     Prior, "[--prior VE|VA|VPe|Vef<K>=nu,S2 ...]", true},
    {"--random-effect", "K",
     "  --random-effect K    effect K (numbered as in the dialogue) is random: its levels\n"
     "                       are N(0, VefK) with a variance VefK of its own, drawn each\n"
     "                       sweep and written after VPe (repeat for more effects)\n",
     RandomEffect, "[--random-effect K ...]", true},
    {"--chains", "N",
     "  --chains N           N chains at once, one thread each, sharing the model: chain 1\n"
     "                       is the single chain (Results.txt, console, Solutions.txt);\n"
     "                       chain k writes Results.chain<k>.txt and Solutions.chain<k>.txt.\n"
     "                       Streams never overlap: xoshiro256 streams N, N+1, ... or\n"
     "                       disjoint blocks of the classic generator\n",
     Chains, "\n[--chains N]"},
    {"--checkpoint-every", "MINUTES",
     "  --checkpoint-every M  write the whole state of every chain to checkpoint.repgibbs\n"
     "                       every M minutes (fractions allowed); removed when the run ends\n",
     CheckpointEvery, "[--checkpoint-every MINUTES]"},
    {"--resume", "",
     "  --resume             continue an interrupted run from checkpoint.repgibbs (same\n"
     "                       inputs, answers and options): the same files as a run never\n"
     "                       interrupted\n",
     [](RepgibbsCommandLine& c, const Argument&) { c.options.resume = true; }, "[--resume]"},
    {"--start-afresh", "",
     "  --start-afresh       start from the beginning although the folder holds this run's\n"
     "                       checkpoint (without it such a run is refused), removing it\n",
     [](RepgibbsCommandLine& c, const Argument&) { c.options.startAfresh = true; }, "[--start-afresh]"},
    {"--quiet", "",
     "  --quiet              no progress and no closing note on standard error (the console\n"
     "                       lines are the same)\n",
     [](RepgibbsCommandLine& c, const Argument&) { c.options.quiet = true; }, "[--quiet]"},
    {"--progress-every", "SECONDS",
     "  --progress-every S   seconds between progress lines on standard error when it is\n"
     "                       not a terminal (default 60; on a terminal one line is updated)\n",
     ProgressEvery, "[--progress-every SECONDS]"},
    {"--inbreeding", "",
     "  --inbreeding         inverse relationship matrix with the animals' inbreeding\n"
     "                       coefficients (Meuwissen & Luo 1992) instead of ignoring them\n",
     [](RepgibbsCommandLine& c, const Argument&) { c.options.inbreeding = true; }, "[--inbreeding]"},
    {"--sampler", "single-site|joint|joint-expanded",
     "  --sampler NAME       how a sweep updates the effects: single-site (default), joint\n"
     "                       (each recorded animal's a and pe drawn together; mixes VA\n"
     "                       and VPe about twice as fast), joint-expanded (the joint\n"
     "                       draw plus parameter expansion of a and pe; fastest, needs\n"
     "                       the flat priors of VA and VPe)\n",
     Sampler, "\n[--sampler single-site|joint|joint-expanded]"},
    {"--fixed-coding", "effect|reference",
     "  --fixed-coding C     how the fixed effects' levels are coded in the equations:\n"
     "                       effect (default; the last level is minus the sum of the\n"
     "                       others) or reference (the last level is 0: an effect of\n"
     "                       many levels sweeps as fast as a small one). Either way the\n"
     "                       outputs give the effect-coded levels\n",
     FixedCodingOption, "[--fixed-coding effect|reference]"},
    {"--traits", "T",
     "  --traits T           T traits at once (2 to 10; 1 runs the multi-trait sampler on\n"
     "                       one trait): each record of data.txt ends with T observations;\n"
     "                       R0, G0 and P0 (T x T) are estimated, Results.txt has their\n"
     "                       upper triangles (VE_1, CE_1_2, ..., VA_1, CA_1_2, ..., VPe_1,\n"
     "                       CPe_1_2, ...) and the fixed effects per trait, Solutions.txt\n"
     "                       a column per trait. Priors of R0, G0, P0 (VE, VA, VPe): flat\n"
     "                       by default; --prior VA=nu,s11,s12,...,sTT for an inverse\n"
     "                       Wishart (scale matrix row by row), --prior VA=weak for one\n"
     "                       with T + 1 degrees of freedom and a diagonal scale of a\n"
     "                       tenth of each trait's observed variance, --prior VA=half-t\n"
     "                       for a half-t(2, A_t) prior on each standard deviation\n"
     "                       (A_t ten times trait t's observed SD) with uniform\n"
     "                       correlations. Sampler\n"
     "                       single-site only (each position's T effects drawn\n"
     "                       together)\n",
     Traits, "\n[--traits T [--missing VALUE]]"},
    {"--missing", "VALUE",
     "  --missing VALUE      with --traits: the number that stands for a missing\n"
     "                       observation in data.txt (default -9999); missing ones are\n"
     "                       imputed every sweep from the record's observed traits\n",
     Missing},
    {"--help", "", "  --help               show this text and exit\n",
     [](RepgibbsCommandLine& c, const Argument&) { c.help = true; }},
    {"--version", "", "  --version            show the version and exit\n",
     [](RepgibbsCommandLine& c, const Argument&) { c.version = true; }},
    {"", "", "", Operand},
};

// The usage line: every option's part, continued lines indented under the first.
std::string Synopsis() {
  // The prefix is 15 characters, the width of the indent used for continued lines below.
  std::string line = "Usage: repgibbs";
  for (const Row& row : kOptions) {
    std::string_view part = row.synopsis;
    // Rows without a usage part, such as --stream and --missing, appear inside another row's part
    // instead, for example "[--generator classic|xoshiro256 [--stream N]]".
    if (part.empty()) continue;
    // A leading newline starts a new usage line, indented so that the next part lines up after
    // "Usage: repgibbs ". For example, "\n[--chains N]" becomes a newline, 15 spaces, a space and
    // "[--chains N]".
    if (part.front() == '\n') {
      line += "\n               ";
      part.remove_prefix(1);
    }
    line += ' ';
    line += part;
  }
  // The second usage form is added after every option's part.
  return line + "\n  or:  repgibbs --help | --version\n";
}

// Given to ApplyCommandLine with the table, and also tested by ParseRepgibbsCommandLine before it
// checks anything else.
bool HelpOrVersion(const RepgibbsCommandLine& c) { return c.help || c.version; }

// The options --recommended stands for, in the order they are recorded:
// exact normal deviates (the approximation's bias shows where VA mixes
// slowly), the sampler that mixes VA and VPe fastest (the joint draw alone
// where a prior of VA or VPe rules out parameter expansion), the generator
// whose period no run reaches, and a chain per core up to four (with
// several traits the sampler stays single-site, the only one they have).
std::vector<CommandArgument> RecommendedOptions(const RunOptions& options, unsigned cores) {
  // Parameter expansion needs both priors flat, so a prior of either VA or VPe selects the plain
  // joint sampler.
  const bool flatVaAndVpe = !options.priors.va && !options.priors.vpe;
  // The core count is bounded to 1 through 4: 0 cores gives 1 chain, 2 cores give 2, and 16 cores
  // give 4.
  const unsigned chains = std::clamp(cores, 1u, kRecommendedChains);
  // Several traits have the single-site sampler only.
  if (options.traits > 0)
    return {{"--deviates", "exact"}, {"--generator", "xoshiro256"}, {"--chains", std::to_string(chains)}};
  return {{"--deviates", "exact"},
          {"--sampler", flatVaAndVpe ? "joint-expanded" : "joint"},
          {"--generator", "xoshiro256"},
          {"--chains", std::to_string(chains)}};
}

// Applies the options --recommended stands for that the command line does
// not give itself, through their rows, and notes them for run.json.
void ApplyRecommended(RepgibbsCommandLine& c, std::span<const std::string> args, unsigned cores) {
  // Rows without a name are left out of the specification, so only real options count as given.
  std::vector<OptionSpec> specs;
  for (const Row& row : kOptions)
    if (!row.name.empty()) specs.push_back({row.name, row.value, row.repeats});
  // The arguments are split again only to learn which option names the user gave; their values
  // were already applied by ApplyCommandLine.
  const std::vector<CommandArgument> given = SplitCommandLine(args, specs);
  std::vector<std::string> stoodFor;
  for (const CommandArgument& option : RecommendedOptions(c.options, cores)) {
    // An option the user gave wins in either position on the line, whether before or after
    // --recommended.
    if (std::any_of(given.begin(), given.end(), [&](const CommandArgument& g) { return g.name == option.name; }))
      continue;
    // The dereference assumes every name RecommendedOptions returns is the name of a row in
    // kOptions.
    const Row& row =
        *std::find_if(std::begin(kOptions), std::end(kOptions), [&](const Row& r) { return r.name == option.name; });
    // Applied through the same handler as on the command line, so the value is checked and stored
    // in the same way.
    row.apply(c, option);
    stoodFor.push_back(option.name + " " + option.value);
  }
  // Only what was actually filled in is recorded, in order, as "name value", for example
  // {"--deviates exact", "--chains 4"}. An empty list means the user gave each of these options.
  c.options.recommended = stoodFor;
}

// Checks that concern several options together.
void CheckCombinations(const RepgibbsCommandLine& c) {
  const RunOptions& options = c.options;
  // This runs after --recommended has been applied, which picks joint by itself when a prior
  // exists, so only an explicit expanding sampler with a prior reaches this error.
  if (ExpandsParameters(options.sampler) && (options.priors.va || options.priors.vpe))
    throw UsageError("--sampler " + std::string(SamplerName(options.sampler)) +
                     " needs the flat priors of VA and VPe; leave out --prior VA and --prior VPe");
  // Chains use streams N through N + chains - 1, and this sum must not pass the uint64 maximum.
  // With 4 chains, for example, N may be at most the maximum minus 3.
  if (options.stream > std::numeric_limits<std::uint64_t>::max() - std::uint64_t(options.chains - 1))
    throw UsageError("--stream " + std::to_string(options.stream) + " leaves no room for " +
                     std::to_string(options.chains) + " chains (streams end at " +
                     std::to_string(std::numeric_limits<std::uint64_t>::max()) + ")");
  if (options.resume && options.startAfresh)
    throw UsageError("--resume continues the checkpoint and --start-afresh removes it; give one of them");
  for (const RandomEffectPrior& p : options.priors.vef) {
    // Every variance prior of a random effect must name an effect given by --random-effect;
    // binary_search relies on RandomEffect keeping that list sorted.
    if (!std::binary_search(options.randomEffects.begin(), options.randomEffects.end(), p.effect))
      throw UsageError("--prior " + RandomEffectVarianceName(p.effect) + " is the prior of the variance of a random "
                       "effect, but effect " + std::to_string(p.effect) + " is not random; give --random-effect " +
                       std::to_string(p.effect) + " too");
  }
  // Checked after --recommended, so a --generator xoshiro256 filled in by it also satisfies this
  // check.
  if (c.streamGiven && options.generator != GeneratorKind::kXoshiro256)
    throw UsageError("--stream selects a stream of the long-period generator; give --generator xoshiro256 too");
  // traits 0 means no --traits was given; --traits 1 sets 1 and takes the multi-trait path.
  if (options.traits == 0) {
    if (c.missingGiven) throw UsageError("--missing gives the missing observation of several traits; give --traits T too");
    // The prior error that Prior deferred becomes final here, now that no covariance reading will
    // follow.
    if (!c.firstSingleTraitPriorError.empty()) throw UsageError(c.firstSingleTraitPriorError);
  }
}

// With several traits: the priors read as priors of covariance matrices,
// and the options that do not apply to them refused.
void CheckTraitOptions(RepgibbsCommandLine& c) {
  RunOptions& options = c.options;
  // Runs before CheckCombinations, so that its prior checks see the priors as reset below.
  if (options.traits == 0) return;
  const std::string with = "with --traits ";
  // Checked after --recommended, which sets no sampler for several traits, so only an explicit
  // --sampler other than single-site is refused.
  if (options.sampler != SamplerKind::kSingleSite)
    throw UsageError(with + "the sampler is single-site (each position's effects of all traits drawn together); "
                     "--sampler " + std::string(SamplerName(options.sampler)) + " applies to one trait only");
  if (options.fixedCoding != FixedCoding::kEffect)
    throw UsageError(with + "the fixed effects are effect-coded; --fixed-coding reference applies to one trait only");
  if (!options.randomEffects.empty())
    throw UsageError(with + "every effect but a and pe is fixed; --random-effect " +
                     std::to_string(options.randomEffects.front()) +
                     " applies to one trait only (random effects of several traits are not supported yet)");
  // The single-trait priors that Prior parsed are cleared, so none of them carries over into a run
  // with several traits. Each text is then read again as a prior of a T x T matrix.
  options.priors = VariancePriors{};
  for (const std::string& text : c.priorTexts) {
    if (const auto error = ParseCovariancePrior(text, options.traits, options.covariancePriors))
      throw UsageError(*error);
  }
}

}  // namespace

RepgibbsCommandLine ParseRepgibbsCommandLine(std::span<const std::string> args, unsigned cores) {
  RepgibbsCommandLine c;
  // The arguments are kept exactly as given, before any option is applied or filled in.
  c.options.arguments.assign(args.begin(), args.end());
  ApplyCommandLine(args, kOptions, c, HelpOrVersion);
  // Help and version return before any check, so they are shown even when the other options
  // conflict.
  if (c.help || c.version) return c;
  // The order below matters: the recommended options must be in place before the trait and
  // combination checks judge the run, because those checks read the sampler, generator and chain
  // count that --recommended may set.
  if (c.recommended) ApplyRecommended(c, args, cores);
  CheckTraitOptions(c);
  CheckCombinations(c);
  return c;
}

std::string RepgibbsUsageText() {
  // The usage line, a description of what the program does, the options' help in table order, the
  // defaults, and the exit statuses, joined in that order.
  return Synopsis() +
         "\n"
         "Estimates the residual (VE), additive genetic (VA) and permanent environmental\n"
         "(VPe) variances of an animal model with repeated records by Gibbs sampling.\n"
         "It asks its questions on the console (answers can be piped: repgibbs < answers.txt),\n"
         "reads data.txt and pedi.txt from the working directory and writes Results.txt\n"
         "(one row per saved sample) and Solutions.txt (posterior means of all effects).\n"
         "\n"
         "Options:\n" +
         OptionsHelp(kOptions) +
         "\n"
         "A seed answer other than 1, or a chain-settings answer other than 1, takes the\n"
         "defaults: seed 96761279; chain length 60000, burn-in 10000, lag 10.\n"
         "\n"
         "Exit status: 0 done, 1 stopped by an error in the answers or the files, 2 wrong command line.\n";
}
