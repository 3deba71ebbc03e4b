#pragma once
// The sample as reported: the overall mean, every level of every effect (the
// last level of a fixed effect being minus the sum of its other levels, a
// random effect's levels as drawn), then the covariate coefficients. A fixed
// effect's levels are the effect-coded parameters whatever the coding of the
// equations (model/fixed_coding.h).
#include <vector>

#include "model/equation_layout.h"

// Rewrites report(1 .. nrep) from the solution vector b.
//
// With reference coding, b's columns of an effect with L levels are its
// levels 1 .. L - 1 measured from the last level (which is 0), and b(1) is
// the mean at the last level of every effect. The same fit in effect-coded
// parameters shifts every level of the effect by the mean s of its L levels,
// s = (b(first) + ... + b(first + L - 2)) / L, summed in increasing order
// from 0, and adds the shifts of the effects, in effect order, to b(1):
//   level m < L:  b(first + m - 1) - s
//   last level:   minus the sum of the shifted levels 1 .. L - 1, as above
//   mean:         b(1) + s(1) + s(2) + ... + s(nfix)
// The covariates' coefficients are the same in both codings (they are
// centred), and so are a random effect's levels: they have a column each
// and their prior mean 0 fixes them, so they take no shift.
void BuildReportVector(const EquationLayout& layout, const std::vector<double>& b, std::vector<double>& report);

// The reported value of fixed position i (1 .. nfixcol) of the equations: the
// effect-coded parameter of the current report.
double ReportedFixedValue(const EquationLayout& layout, const std::vector<double>& report, std::int32_t i);
