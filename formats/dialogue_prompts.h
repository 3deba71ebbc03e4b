#pragma once
// The twelve questions of the console dialogue, word for word. An answers
// file holds one answer per question in this order; the settings checks
// name the question whose answer they refuse.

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
