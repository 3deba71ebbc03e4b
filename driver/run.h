#pragma once
// The order of the run: results file, dialogue, storage, labels and header,
// data file and equations, pedigree, chain, summary, wait for Enter. This is
// the only place that stops a run: every stage reports a failure by throwing
// UserError, and the run prints it and ends with exit status 1.
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/fixed_coding.h"
#include "model/run_settings.h"
#include "sampler/covariance_priors.h"
#include "sampler/deviate_kind.h"
#include "sampler/generators/generator_kind.h"
#include "sampler/sampler_kind.h"
#include "sampler/variance_priors.h"

// Both engines give the same chain to the last bit; the sparse one is the
// default, the dense one is the reference.
enum class EngineKind { kSparse, kDense };

struct RunOptions {
  EngineKind engine = EngineKind::kSparse;
  GeneratorKind generator = kDefaultGenerator;  // classic unless asked otherwise
  std::uint64_t stream = 0;        // independent stream of the long-period generator (chain 1's with --chains)
  std::int32_t chains = 1;         // chains run side by side, each on a thread of its own
  double checkpointMinutes = 0.0;  // write the whole state this often (0: never)
  bool resume = false;             // continue from the checkpoint of an interrupted run
  bool startAfresh = false;        // remove a checkpoint of this same run and start from the beginning
  DeviateKind deviates = DeviateKind::kApproximate;  // normal deviates from the uniforms
  VariancePriors priors;                             // flat unless given
  SamplerKind sampler = SamplerKind::kSingleSite;    // how a sweep updates the effects
  bool inbreeding = false;                           // A^-1 with inbreeding coefficients instead of ignoring them
  FixedCoding fixedCoding = FixedCoding::kEffect;    // how the fixed effects' levels are coded in the equations
  // Several traits: each record ends with `traits` observations (0: the
  // single-trait model), `missingObservation` standing for a missing one;
  // the priors of R0, G0 and P0 (flat unless given).
  std::int32_t traits = 0;
  double missingObservation = kDefaultMissingObservation;
  CovariancePriors covariancePriors;
  // --random-effect K: the effects (numbers of the dialogue) fitted as random
  // effects with a variance of their own, in increasing order; empty: all fixed.
  std::vector<std::int32_t> randomEffects;
  std::string directory = ".";                       // where the fixed-name files are read and written
  std::vector<std::string> arguments;                // the command line as given, for the run record
  // --recommended: the options it stood for ("--chains 4", ...), those the
  // command line did not give itself; empty without it.
  std::optional<std::vector<std::string>> recommended;
  // Progress on the error stream (see report/progress.h).
  bool quiet = false;            // no progress at all
  double progressEvery = 60.0;   // seconds between progress lines when not on a terminal
  bool errorIsTerminal = false;  // one updating line instead
  bool consoleIsTerminal = false;
};

// The line a finished run of the classic chain (default deviates, sampler,
// generator and one chain) writes on standard error after its console
// summary, unless --quiet: the chain to publish is one option away.
inline constexpr std::string_view kRecommendedNote =
    "repgibbs: note: this run is the classic chain, kept to reproduce earlier results; for results to publish, "
    "run with --recommended (exact normal deviates, the joint-expanded sampler, the long-period generator, up to "
    "4 chains)\n";

// Figures of a finished run that the output does not show in full; for
// tests and diagnostics, never for the chain.
struct RunDiagnostics {
  double meanVE = 0.0, meanVA = 0.0, meanVPe = 0.0;  // exact posterior means
  std::vector<double> meanVef;                       // per random effect
  double finalSeedState = 0.0;
  std::int64_t rejectedAttempts = 0;
  double effectBound = 0.0;
  std::int32_t neq = 0, nrep = 0;
};

// Runs the whole program; returns the process exit status. `diagnostics`,
// when given, receives the figures of a run that reached its end.
int RunProgram(std::istream& console, std::ostream& out, std::ostream& err, const RunOptions& options,
               RunDiagnostics* diagnostics = nullptr);
