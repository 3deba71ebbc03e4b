#pragma once
// Checks, made once before the chain, that every conditional distribution
// the sweep draws from is defined.
#include <vector>

#include "model/equation_layout.h"
#include "model/run_settings.h"

// Stops the run when the effect bound is not positive: no drawn value could
// then ever be accepted.
void CheckEffectBound(double effectBound);

// Stops the run, naming the effect, when an equation would have a diagonal
// of zero in the sweep (its variance ratios are positive, so that happens
// only when the data part and the inverse relationship matrix both give 0):
// a covariate with the same value in every record, a fixed-effect column
// that no record informs, a pedigree animal without records that appears
// nowhere in the pedigree. dataDiagonal is C(i, i), i = 1 .. neq;
// inverseDiagonal is A^-1(a, a), a = 1 .. nped.
void CheckEquationDiagonals(const RunSettings& settings, const EquationLayout& layout,
                            const std::vector<double>& dataDiagonal, const std::vector<double>& inverseDiagonal);
