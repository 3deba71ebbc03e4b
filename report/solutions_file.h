#pragma once
// "Solutions.txt": the posterior mean and standard deviation of every
// equation position over the saved samples, from the same end-of-cycle
// states that "Results.txt" shows, and the reliability of every breeding
// value. It never influences the chain.
#include <cstdint>
#include <string>
#include <vector>

#include "model/equation_layout.h"
#include "sampler/solution_moments.h"

// The table: one header line "position kind effect level animal mean sd
// reliability", then one row per position. kind is mean, level (a column of
// a fixed effect), random (a level of a random effect), covariate, additive
// or permanent; sd divides by count - 1 (NA below two samples);
// reliability is 1 - PEV / VA for additive rows, with PEV the posterior
// variance of the breeding value and VA the posterior mean of VA.
std::string SolutionsTable(const EquationLayout& layout, const SolutionMoments& moments, double meanVA);

// The same for several traits: "mean_t sd_t reliability_t" of every trait
// t = 1 .. traits on each row, from the moments of the effects held trait by
// trait (position i, trait t at i * traits + t - 1) and each trait's
// posterior mean of VA.
std::string TraitSolutionsTable(const EquationLayout& layout, const SolutionMoments& moments, int traits,
                                const std::vector<double>& meanVA);

// Writes the table through a temporary file renamed into place, so that a
// failed write never leaves a partial "Solutions.txt" behind.
void WriteSolutionsFile(const std::string& path, const std::string& table);
