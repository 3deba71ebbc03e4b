#pragma once
// The sample as reported: the overall mean, every level of every fixed
// effect (the last level being minus the sum of the effect's other levels),
// then the covariate coefficients.
#include <vector>

#include "model/equation_layout.h"

// Rewrites report(1 .. nrep) from the solution vector b.
void BuildReportVector(const EquationLayout& layout, const std::vector<double>& b, std::vector<double>& report);
