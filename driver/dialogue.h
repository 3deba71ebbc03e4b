#pragma once
// The console dialogue: twelve questions with their branches and defaults.
#include <functional>
#include <ostream>
#include <string>

#include "formats/dialogue_prompts.h"
#include "io/free_input.h"
#include "model/run_settings.h"

// Asks every question on `out` and reads each answer from `console` (one
// read per answer). An answer other than 1 to the seed question keeps the
// default seed; an answer other than 1 to the chain question takes the
// default chain settings. Throws UserError for an unreadable or missing
// answer. Nothing is range-checked here (see CheckSettings), except that
// `afterCount`, when given, is called after every count answer with the
// answers so far, the question and the answer as read, before anything is
// sized from it.
using CountCheck = std::function<void(const RunSettings& soFar, const std::string& prompt, const std::string& answer)>;
RunSettings RunDialogue(FreeInput& console, std::ostream& out, const CountCheck& afterCount = {});
