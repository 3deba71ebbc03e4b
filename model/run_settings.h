#pragma once
// The dialogue answers and the counts derived from them. Filled once, read
// only afterwards.
#include <cstdint>
#include <vector>

#include "model/effect_kind.h"

constexpr double kDefaultSeed = 96761279.0;
constexpr double kDefaultMissingObservation = -9999.0;

struct ChainSettings {
  std::int32_t chainLength = 0;  // sweeps asked for
  std::int32_t burnIn = 0;       // leading sweeps whose samples are not saved
  std::int32_t lag = 0;          // sweeps per cycle, between two kept samples
};

constexpr ChainSettings kDefaultChain{60000, 10000, 10};

struct RunSettings {
  std::int32_t ndata = 0;      // records in "data.txt"
  std::int32_t nped = 0;       // animals in "pedi.txt"
  std::int32_t nanimdata = 0;  // animals with records, numbered 1 .. nanimdata
  std::int32_t nfix = 0;       // fixed effects
  std::vector<double> nlev;    // levels of each fixed effect (as answered)
  std::int32_t nlevcol = 0;    // sum of nlev - 1 (the columns if every effect is effect-coded)
  std::int32_t ncov = 0;       // covariates on each record
  double seed = kDefaultSeed;  // starting state of the random generator
  ChainSettings chain;
  // From the command line, not the dialogue: the number of traits each
  // record ends with (--traits; 0 for the single-trait model) and the number
  // that stands for a missing observation (--missing).
  std::int32_t traits = 0;
  double missingObservation = kDefaultMissingObservation;
  // How each fixed effect enters the equations, effect i at [i - 1]; an
  // effect the list does not reach is fixed (the default model).
  std::vector<EffectKind> effectKinds;
};

inline EffectKind KindOf(const RunSettings& s, std::int32_t effect) {
  const std::size_t i = std::size_t(effect - 1);
  return effect >= 1 && i < s.effectKinds.size() ? s.effectKinds[i] : EffectKind::kFixed;
}

// The effects 1 .. nfix that are random, in increasing order.
std::vector<std::int32_t> RandomEffects(const RunSettings& s);

// Counts formed once after the dialogue; 32-bit like the answers.
struct DerivedCounts {
  std::int32_t ncycles = 0;  // chainLength / lag
  std::int32_t nburn = 0;    // burnIn / lag
  std::int32_t nsaved = 0;   // ncycles - nburn
  // 1 + nlevcol + (random effects) + ncov: the mean, the effects' columns
  // (a random effect has one more than an effect-coded one), the covariates.
  std::int32_t nfixcol = 0;
  std::int32_t neq = 0;     // nfixcol + nped + nanimdata
  std::int32_t nrep = 0;    // 1 + sum of nlev + ncov: length of the report vector
  std::int32_t nlabel = 0;  // nrep - 1
};

// Integer divisions truncate toward zero. Requires lag >= 1 and counts that
// were checked to fit (see CheckSettings).
DerivedCounts DeriveCounts(const RunSettings& settings);

// Stops the run (UserError) for answers outside what the model can run:
// negative counts, lag < 1, negative chain length or burn-in, fewer than 3
// records or animals when a sweep will run, more animals with data than in
// the pedigree, level counts that are not whole numbers of at least 1, and
// seeds the generator cannot step from. The message names the question and
// the allowed range.
//
// The seed limits are those of the classic generator's step; the long-period
// generator takes any seed (its seeding maps every double to a state), so
// `seedRule` kAny leaves the seed unchecked.
enum class SeedRule { kClassic, kAny };
void CheckSettings(const RunSettings& settings, SeedRule seedRule = SeedRule::kClassic);
