#pragma once
// The console dialogue: twelve questions with their branches and defaults.
#include <ostream>

#include "driver/run_settings.h"
#include "io/free_input.h"

inline constexpr const char* kPromptData = "Enter the total number of data";
inline constexpr const char* kPromptPedigree = "Enter the total number of animals in the pedigree file";
inline constexpr const char* kPromptAnimalsWithData = "Enter the total number of animals with data";
inline constexpr const char* kPromptFixedEffects = "Enter the number of 'fixed' effects";
inline constexpr const char* kPromptLevels = "Enter the number of levels of 'fixed' effect ";
inline constexpr const char* kPromptCovariates = "Enter the number of covariates (0,1,2,...)";
inline constexpr const char* kPromptWantSeed = "Would you like introduce the random seed? (1=Yes, 2=No)";
inline constexpr const char* kPromptSeed = "Enter a random seed";
inline constexpr const char* kPromptWantChain = "Do you want to establish the MCMC features? Yes=1, No=2";
inline constexpr const char* kPromptChainLength = "Enter chain lenght";
inline constexpr const char* kPromptBurnIn = "Enter burn-in";
inline constexpr const char* kPromptLag = "Enter lag between samples";

// Asks every question on `out` and reads each answer from `console` (one
// read per answer). An answer other than 1 to the seed question keeps the
// default seed; an answer other than 1 to the chain question takes the
// default chain settings. Throws RunError for an unreadable or missing
// answer. Nothing is range-checked here (see CheckSettings).
RunSettings RunDialogue(FreeInput& console, std::ostream& out);
