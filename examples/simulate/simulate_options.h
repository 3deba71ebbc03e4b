#pragma once
// Command-line settings of repgibbs-simulate and their parser.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/user_error.h"

namespace simulate {

struct RecordCountRange {
  int min = 4;
  int max = 4;
};

// What answers.txt says about the chain: either "use the program's defaults"
// or explicit length, burn-in and lag.
struct ChainAnswer {
  bool useProgramDefaults = true;
  std::int64_t length = 0;
  std::int64_t burnin = 0;
  std::int64_t lag = 0;
};

enum class PedigreeOrder { kShuffled, kGeneration };

// How the records' levels of a fixed effect are drawn (every level occurs at
// least once in any case).
enum class LevelPattern {
  kUniform,         // any level, independently per record
  kHerdYearSeason,  // an animal's records fall in consecutive levels from a random start
  kParity,          // the animal's k-th record has level min(k, levels)
};

struct SimulateOptions {
  std::string outDir;
  std::int64_t animals = 1000;
  int generations = 5;
  double withRecords = 2.0 / 3.0;
  RecordCountRange records;
  std::vector<int> effectLevels{10};
  // One per fixed effect; missing entries are uniform. --herd-year-seasons
  // and --parities put their effects before those of --effects.
  std::vector<LevelPattern> effectPatterns;
  int covariates = 1;
  double va = 2.0;
  double vpe = 1.0;
  double ve = 1.5;
  double mean = 50.0;
  std::uint64_t seed = 1;
  ChainAnswer chain;
  std::optional<std::int64_t> answerSeed;  // none: answer "use the default seed"
  PedigreeOrder pedigreeOrder = PedigreeOrder::kShuffled;
  std::int64_t sires = 0;  // sires per generation; 0: a tenth of the males
  // Several traits (--traits T; 0: the single-trait model of --va, --vpe,
  // --ve): the covariance matrices as their upper triangles row by row
  // (empty: the defaults of --help), the share of observations missing and
  // the number data.txt holds in their place.
  int traits = 0;
  std::vector<double> g0, p0, r0;
  double missingShare = 0.0;
  double missingCode = -9999.0;
  // --random-effect K=V: effect K's levels are N(0, V), in increasing K.
  struct RandomEffect {
    int effect = 0;
    double variance = 0.0;
  };
  std::vector<RandomEffect> randomEffects;
};

// The true variance of effect `effect` (1-based) when it is random.
std::optional<double> RandomEffectVariance(const SimulateOptions& options, int effect);

struct ParsedCommandLine {
  SimulateOptions options;
  bool helpRequested = false;
  bool versionRequested = false;
};

// Parses the arguments after the program name. Accepts "--name value" and
// "--name=value". Throws UsageError.
ParsedCommandLine ParseSimulateOptions(std::span<const std::string> args);

// Checks the combination of settings (sizes large enough for the program's
// minimums, ranges ordered, ...). Throws UsageError.
void CheckSimulateOptions(const SimulateOptions& options);

std::string SimulateUsageText();

}  // namespace simulate
