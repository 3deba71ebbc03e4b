/*
 * Derives the run's counts from the dialogue answers and refuses answers the model cannot run.
 * RandomEffects scans effects 1 .. nfix through KindOf, and both DeriveCounts and CheckSettings
 * use it so the random effects' extra columns are counted. CheckSettings throws UserError through
 * Refuse, which names the question and its rule. It must pass before DeriveCounts, which divides
 * by lag and assumes the counts fit in 32 bits.
 */
#include "model/run_settings.h"

#include <cmath>
#include <limits>
#include <string>

#include "formats/dialogue_prompts.h"
#include "io/number_format.h"
#include "io/user_error.h"

std::vector<std::int32_t> RandomEffects(const RunSettings& s) {
  std::vector<std::int32_t> effects;
  for (std::int32_t i = 1; i <= s.nfix; ++i) {
    if (KindOf(s, i) == EffectKind::kRandom) effects.push_back(i);
  }
  return effects;
}

DerivedCounts DeriveCounts(const RunSettings& s) {
  const std::int32_t random = std::int32_t(RandomEffects(s).size());
  DerivedCounts c;
  // With the default chain (60000, 10000, 10): ncycles 6000, nburn 1000, nsaved 5000.
  c.ncycles = s.chain.chainLength / s.chain.lag;
  c.nburn = s.chain.burnIn / s.chain.lag;
  c.nsaved = c.ncycles - c.nburn;
  c.nfixcol = 1 + s.nlevcol + s.ncov + random;
  c.neq = c.nfixcol + s.nped + s.nanimdata;
  // Since nlevcol is the sum of nlev minus nfix, this is 1 + sum of nlev + ncov: the random
  // effects' extra columns cancel out.
  c.nrep = c.nfixcol + s.nfix - random;
  c.nlabel = c.nrep - 1;
  return c;
}

namespace {

[[noreturn]] void Refuse(const char* prompt, const std::string& answer, const std::string& rule) {
  throw UserError(std::string("the answer to \"") + prompt + "\" is " + answer + "; " + rule);
}

void RequireNotNegative(const char* prompt, std::int32_t value) {
  if (value < 0) Refuse(prompt, std::to_string(value), "it must be 0 or more");
}

}  // namespace

void CheckSettings(const RunSettings& s, SeedRule seedRule) {
  RequireNotNegative(kPromptData, s.ndata);
  RequireNotNegative(kPromptPedigree, s.nped);
  RequireNotNegative(kPromptAnimalsWithData, s.nanimdata);
  RequireNotNegative(kPromptFixedEffects, s.nfix);
  double columns = 0.0;
  for (std::size_t i = 0; i < s.nlev.size(); ++i) {
    const double levels = s.nlev[i];
    // The negated comparison also refuses NaN, which fails every comparison.
    if (!(levels >= 1.0) || levels != std::trunc(levels)) {
      const std::string prompt = kPromptLevels + std::to_string(i + 1);
      Refuse(prompt.c_str(), ExactReal(levels), "a number of levels must be a whole number of at least 1");
    }
    // Summed in double so that a huge total cannot overflow before the size check below.
    columns += levels - 1.0;
  }
  RequireNotNegative(kPromptCovariates, s.ncov);
  // The second test keeps 16807 * seed / 2147483647 below 2147483648, which bounds the seed at
  // about 2.7e14.
  if (seedRule == SeedRule::kClassic && (s.seed <= 0.0 || 16807.0 * s.seed / 2147483647.0 >= 2147483648.0)) {
    Refuse(kPromptSeed, FreeReal(s.seed),
           "the seed must be above 0 and below 2.7e14 (a whole number from 1 to 2147483646 is usual)");
  }
  if (s.chain.chainLength < 0) Refuse(kPromptChainLength, std::to_string(s.chain.chainLength), "it must be 0 or more");
  if (s.chain.burnIn < 0) Refuse(kPromptBurnIn, std::to_string(s.chain.burnIn), "it must be 0 or more");
  if (s.chain.lag < 1) Refuse(kPromptLag, std::to_string(s.chain.lag), "it must be at least 1");
  if (s.nanimdata > s.nped) {
    Refuse(kPromptAnimalsWithData, std::to_string(s.nanimdata),
           "it cannot exceed the number of animals in the pedigree file (" + std::to_string(s.nped) +
               "): every animal with data has its record in \"pedi.txt\"");
  }
  // The same sum as neq, in double so it can be compared with the 32-bit limit.
  const double equations =
      1.0 + columns + s.ncov + double(s.nped) + double(s.nanimdata) + double(s.nfix) + double(RandomEffects(s).size());
  if (equations > double(std::numeric_limits<std::int32_t>::max())) {
    throw UserError("the model is too large: it has more than 2147483647 equations");
  }
  // Lag is already known to be at least 1 here; with chainLength 5 and lag 10 no cycle runs, so
  // the minimum of 3 is not required.
  if (s.chain.chainLength / s.chain.lag >= 1) {
    const char* rule = "at least 3 are needed to sample the variances (each draw needs one degree of freedom)";
    if (s.ndata < 3) Refuse(kPromptData, std::to_string(s.ndata), rule);
    if (s.nped < 3) Refuse(kPromptPedigree, std::to_string(s.nped), rule);
    if (s.nanimdata < 3) Refuse(kPromptAnimalsWithData, std::to_string(s.nanimdata), rule);
  }
}
