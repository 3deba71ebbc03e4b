/*
 * Writes each answer as a number on its own line. A yes/no question is answered 1 or 2, and its
 * follow-up values are written only after a 1.
 */
#include "formats/answers_file.h"

namespace {

void AnswerLine(std::string& out, std::int64_t value) {
  out += std::to_string(value);
  out += '\n';
}

}  // namespace

std::string AnswersText(const DialogueAnswers& a) {
  std::string out;
  AnswerLine(out, a.ndata);
  AnswerLine(out, a.nped);
  AnswerLine(out, a.nanimdata);
  // The number of fixed effects is the size of levels, followed by each effect's level count.
  AnswerLine(out, static_cast<std::int64_t>(a.levels.size()));
  for (std::int64_t levels : a.levels) AnswerLine(out, levels);
  AnswerLine(out, a.ncov);
  AnswerLine(out, a.seed ? 1 : 2);
  if (a.seed) AnswerLine(out, *a.seed);
  AnswerLine(out, a.chain ? 1 : 2);
  if (a.chain) {
    AnswerLine(out, a.chain->chainLength);
    AnswerLine(out, a.chain->burnIn);
    AnswerLine(out, a.chain->lag);
  }
  out += '\n';
  return out;
}
