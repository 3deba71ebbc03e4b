/*
 * Runs the console dialogue: each question goes to `out`, and its answer is read from the free
 * input as a whole number or a real, with the read ended before the next question. After each
 * count answer, the optional callback sees the settings so far before anything is sized from them.
 * The levels of the fixed effects are appended one answer at a time, while their running column
 * total is kept within int32 range.
 */
#include "driver/dialogue.h"

#include <cmath>
#include <string>

#include "io/number_format.h"
#include "io/user_error.h"
#include "io/standard_output.h"

namespace {

// Names the answer in read errors, so an unreadable reply points at the question it belonged to.
std::string AnswerTo(const std::string& prompt) { return "the answer to \"" + prompt + "\""; }

// A prompt the console cannot take stops the run before it changes a file.
void Ask(std::ostream& out, const std::string& prompt) {
  out << ' ' << prompt << '\n';
  // The lost output is checked before the answer is read, so an unseen prompt never takes an
  // answer.
  if (const std::string lost = LostOutput(out); !lost.empty())
    throw UserError(lost + ": the console lost the prompt \"" + prompt + "\"; no file was changed");
}

std::int32_t AskWhole(FreeInput& console, std::ostream& out, const char* prompt) {
  Ask(out, prompt);
  const std::int32_t value = ReadWhole(console, [&] { return AnswerTo(prompt); });
  EndRead(console);
  return value;
}

double AskReal(FreeInput& console, std::ostream& out, const std::string& prompt) {
  Ask(out, prompt);
  const double value = ReadReal(console, [&] { return AnswerTo(prompt); });
  EndRead(console);
  return value;
}

// nlevcol + levels - 1 in double precision, truncated toward zero; kept in
// range here so that an absurd answer reaches CheckSettings instead of
// overflowing.
std::int32_t AddLevelColumns(std::int32_t nlevcol, double levels) {
  const double sum = std::trunc(double(nlevcol) + levels - 1.0);
  // NaN fails both comparisons, so it keeps nlevcol as well. For example, nlevcol 10 and levels
  // 5.7 give trunc(14.7) = 14, while levels 1e12 leaves 10 unchanged.
  if (!(sum > -2147483648.0 && sum < 2147483647.0)) return nlevcol;
  return static_cast<std::int32_t>(sum);
}

}  // namespace

RunSettings RunDialogue(FreeInput& console, std::ostream& out, const CountCheck& afterCount) {
  RunSettings s;
  const auto check = [&](const std::string& prompt, const std::string& answer) {
    if (afterCount) afterCount(s, prompt, answer);
  };
  s.ndata = AskWhole(console, out, kPromptData);
  check(kPromptData, std::to_string(s.ndata));
  s.nped = AskWhole(console, out, kPromptPedigree);
  check(kPromptPedigree, std::to_string(s.nped));
  s.nanimdata = AskWhole(console, out, kPromptAnimalsWithData);
  check(kPromptAnimalsWithData, std::to_string(s.nanimdata));
  s.nfix = AskWhole(console, out, kPromptFixedEffects);
  check(kPromptFixedEffects, std::to_string(s.nfix));
  // Grown answer by answer: an absurd count never allocates ahead.
  for (std::int32_t i = 1; i <= s.nfix; ++i) {
    const std::string prompt = std::string(kPromptLevels) + FreeWhole(i);
    const double levels = AskReal(console, out, prompt);
    s.nlev.push_back(levels);
    s.nlevcol = AddLevelColumns(s.nlevcol, levels);
    // The level is already pushed, so the callback's `soFar` includes it.
    check(prompt, FreeReal(levels));
  }
  s.ncov = AskWhole(console, out, kPromptCovariates);
  check(kPromptCovariates, std::to_string(s.ncov));
  if (AskWhole(console, out, kPromptWantSeed) == 1) s.seed = AskReal(console, out, kPromptSeed);
  if (AskWhole(console, out, kPromptWantChain) == 1) {
    s.chain.chainLength = AskWhole(console, out, kPromptChainLength);
    s.chain.burnIn = AskWhole(console, out, kPromptBurnIn);
    s.chain.lag = AskWhole(console, out, kPromptLag);
  } else {
    s.chain = kDefaultChain;
  }
  return s;
}
