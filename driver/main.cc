// repgibbs: variance components of an animal model with repeated records by
// a single-site Gibbs sampler. With no arguments it asks its questions on the
// console and works on the fixed-name files of the working directory.
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "driver/run.h"
#include "io/command_line.h"
#include "io/write_limits.h"

namespace {

// Chains beyond the cores of any machine this runs on only wait for each other.
constexpr std::int32_t kMaxChains = 256;

// One line per option; the loop in main gives them their meaning.
constexpr OptionSpec kOptions[] = {
    kHelpOption,
    kVersionOption,
    {"--engine", "sparse|dense"},
    {"--generator", "classic|xoshiro256"},
    {"--stream", "N"},
    {"--deviates", "approximate|exact"},
    {"--prior", "VE|VA|VPe=nu,S2"},
    {"--chains", "N"},
    {"--checkpoint-every", "MINUTES"},
    {"--resume", ""},
    {"--quiet", ""},
    {"--progress-every", "SECONDS"},
    {"--inbreeding", ""},
    {"--sampler", "single-site|joint|joint-expanded"},
};

const char* kUsage =
    "Usage: repgibbs [--engine sparse|dense] [--generator classic|xoshiro256 [--stream N]]\n"
    "                [--deviates approximate|exact] [--prior VE|VA|VPe=nu,S2 ...]\n"
    "                [--chains N] [--checkpoint-every MINUTES] [--resume] [--quiet] [--progress-every SECONDS] "
    "[--inbreeding]\n"
    "                [--sampler single-site|joint|joint-expanded]\n"
    "  or:  repgibbs --help | --version\n"
    "\n"
    "Estimates the residual (VE), additive genetic (VA) and permanent environmental\n"
    "(VPe) variances of an animal model with repeated records by Gibbs sampling.\n"
    "It asks its questions on the console (answers can be piped: repgibbs < answers.txt),\n"
    "reads data.txt and pedi.txt from the working directory and writes Results.txt\n"
    "(one row per saved sample) and Solutions.txt (posterior means of all effects).\n"
    "\n"
    "Options:\n"
    "  --engine sparse      equations stored sparse (default): fast, little memory\n"
    "  --engine dense       the dense reference engine; the same chain to the last bit\n"
    "  --generator classic  the multiplicative congruential generator 16807 mod 2^31-1\n"
    "                       (default; its period is 2147483646 numbers, and the program\n"
    "                       warns when a run would draw more)\n"
    "  --generator xoshiro256  xoshiro256** (period 2^256-1), seeded from the seed answer\n"
    "  --stream N           with xoshiro256: independent stream N (0 = the seed alone;\n"
    "                       streams are 2^128 numbers apart), for chains run side by side\n"
    "  --deviates exact     normal deviates by an exact inverse normal (Wichura's AS 241)\n"
    "                       instead of the default single-precision approximation\n"
    "                       (error up to 4.5e-4); for results to publish and weakly\n"
    "                       identified VA. Another chain than the default's, same seed\n"
    "  --prior VA=nu,S2     scaled inverse chi-square prior of VA (also VE, VPe; one\n"
    "                       --prior each) with nu degrees of freedom and scale S2;\n"
    "                       without it the prior is flat, as by default\n"
    "  --chains N           N chains at once, one thread each, sharing the model: chain 1\n"
    "                       is the single chain (Results.txt, console, Solutions.txt);\n"
    "                       chain k writes Results.chain<k>.txt and Solutions.chain<k>.txt.\n"
    "                       Streams never overlap: xoshiro256 streams N, N+1, ... or\n"
    "                       disjoint blocks of the classic generator\n"
    "  --checkpoint-every M  write the whole state of every chain to checkpoint.repgibbs\n"
    "                       every M minutes (fractions allowed); removed when the run ends\n"
    "  --resume             continue an interrupted run from checkpoint.repgibbs (same\n"
    "                       inputs, answers and options): the same files as a run never\n"
    "                       interrupted\n"
    "  --quiet              no progress on standard error (the console lines are the same)\n"
    "  --progress-every S   seconds between progress lines on standard error when it is\n"
    "                       not a terminal (default 60; on a terminal one line is updated)\n"
    "  --inbreeding         inverse relationship matrix with the animals' inbreeding\n"
    "                       coefficients (Meuwissen & Luo 1992) instead of ignoring them\n"
    "  --sampler NAME       how a sweep updates the effects: single-site (default), joint\n"
    "                       (each recorded animal's a and pe drawn together; mixes VA\n"
    "                       and VPe about twice as fast), joint-expanded (the joint\n"
    "                       draw plus parameter expansion of a and pe; fastest, needs\n"
    "                       the flat priors of VA and VPe)\n"
    "  --help               show this text and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "A seed answer other than 1, or a chain-settings answer other than 1, takes the\n"
    "defaults: seed 96761279; chain length 60000, burn-in 10000, lag 10.\n"
    "\n"
    "Exit status: 0 done, 1 stopped by an error in the answers or the files, 2 wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  FailWritesPastTheFileSizeLimit();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  RunOptions options;
  options.arguments = args;
  bool streamGiven = false;
  try {
    for (const auto& [name, value] : SplitCommandLine(args, kOptions)) {
      if (name == "--help") {
        std::cout << kUsage;
        return 0;
      } else if (name == "--version") {
        std::cout << VersionText("repgibbs");
        return 0;
      } else if (name == "--engine") {
        if (value != "dense" && value != "sparse") throw UsageError(BadOptionValue(name, "sparse or dense", value));
        options.engine = value == "dense" ? EngineKind::kDense : EngineKind::kSparse;
      } else if (name == "--generator") {
        const auto kind = ParseGeneratorKind(value);
        if (!kind) throw UsageError(BadOptionValue(name, kGeneratorNames, value));
        options.generator = *kind;
      } else if (name == "--deviates") {
        const auto kind = ParseDeviateKind(value);
        if (!kind) throw UsageError(BadOptionValue(name, kDeviateNames, value));
        options.deviates = *kind;
      } else if (name == "--sampler") {
        const auto kind = ParseSamplerKind(value);
        if (!kind) throw UsageError(BadOptionValue(name, kSamplerNames, value));
        options.sampler = *kind;
      } else if (name == "--inbreeding") {
        options.inbreeding = true;
      } else if (name == "--prior") {
        if (const auto error = ParsePrior(value, options.priors)) throw UsageError(*error);
      } else if (name == "--chains") {
        const auto chains = WholeOptionValue(value, 1, kMaxChains);
        if (!chains)
          throw UsageError(BadOptionValue(name, "a whole number from 1 to " + std::to_string(kMaxChains), value));
        options.chains = std::int32_t(*chains);
      } else if (name == "--checkpoint-every") {
        const auto minutes = NumberOptionValue(value);
        if (!minutes || !(*minutes > 0.0) || *minutes > 1e7)
          throw UsageError(BadOptionValue(name, "a number of minutes above 0 (fractions allowed)", value));
        options.checkpointMinutes = *minutes;
      } else if (name == "--resume") {
        options.resume = true;
      } else if (name == "--quiet") {
        options.quiet = true;
      } else if (name == "--progress-every") {
        const auto seconds = NumberOptionValue(value);
        if (!seconds || !(*seconds >= 0.0) || *seconds > 1e9)
          throw UsageError(BadOptionValue(name, "a number of seconds, 0 or more", value));
        options.progressEvery = *seconds;
      } else if (name == "--stream") {
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.stream);
        if (error == std::errc::result_out_of_range)
          throw UsageError("--stream " + value + " is too large; the streams are numbered 0 to " +
                           std::to_string(std::numeric_limits<std::uint64_t>::max()));
        if (value.empty() || error != std::errc() || end != value.data() + value.size())
          throw UsageError(BadOptionValue(name, "a whole number 0 or more", value));
        streamGiven = true;
      } else {
        throw UsageError("unknown argument '" + value + "' (the program takes no files; see --help)");
      }
    }
    if (ExpandsParameters(options.sampler) && (options.priors.va || options.priors.vpe))
      throw UsageError("--sampler " + std::string(SamplerName(options.sampler)) +
                       " needs the flat priors of VA and VPe; leave out --prior VA and --prior VPe");
    if (options.stream > std::numeric_limits<std::uint64_t>::max() - std::uint64_t(options.chains - 1))
      throw UsageError("--stream " + std::to_string(options.stream) + " leaves no room for " +
                       std::to_string(options.chains) + " chains (streams end at " +
                       std::to_string(std::numeric_limits<std::uint64_t>::max()) + ")");
    if (streamGiven && options.generator != GeneratorKind::kXoshiro256)
      throw UsageError("--stream selects a stream of the long-period generator; give --generator xoshiro256 too");
  } catch (const UsageError& error) {
    std::cerr << "repgibbs: " << error.what() << '\n';
    return 2;
  }
  // A folder as standard input would read as empty answers.
  struct stat console {};
  if (fstat(STDIN_FILENO, &console) == 0 && S_ISDIR(console.st_mode)) {
    std::cerr << "repgibbs: console: the standard input is a directory, not the answers (run as: repgibbs < "
                 "answers.txt)\n";
    return 1;
  }
  options.errorIsTerminal = isatty(STDERR_FILENO) == 1;
  options.consoleIsTerminal = isatty(STDOUT_FILENO) == 1;
  return RunProgram(std::cin, std::cout, std::cerr, options);
}
