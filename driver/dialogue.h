#pragma once
// The console dialogue: twelve questions with their branches and defaults.
#include <ostream>

#include "formats/dialogue_prompts.h"
#include "io/free_input.h"
#include "model/run_settings.h"

// Asks every question on `out` and reads each answer from `console` (one
// read per answer). An answer other than 1 to the seed question keeps the
// default seed; an answer other than 1 to the chain question takes the
// default chain settings. Throws RunError for an unreadable or missing
// answer. Nothing is range-checked here (see CheckSettings).
RunSettings RunDialogue(FreeInput& console, std::ostream& out);
