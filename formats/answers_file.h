#pragma once
// The answers file: the console answers of a run, one per line in the order
// the dialogue asks (see dialogue_prompts.h), so that "repgibbs <
// answers.txt" runs without questions. The final empty line answers the
// closing "press Enter".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ChainAnswers {
  std::int64_t chainLength = 0;
  std::int64_t burnIn = 0;
  std::int64_t lag = 0;
};

struct DialogueAnswers {
  std::int64_t ndata = 0;
  std::int64_t nped = 0;
  std::int64_t nanimdata = 0;
  std::vector<std::int64_t> levels;  // one per fixed effect
  std::int64_t ncov = 0;
  std::optional<std::int64_t> seed;   // none: answer 2, the program's default seed
  std::optional<ChainAnswers> chain;  // none: answer 2, the program's default chain
};

std::string AnswersText(const DialogueAnswers& answers);
