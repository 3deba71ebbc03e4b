#pragma once
// Genetic parameters computed per sample from the variance components.
#include <vector>

namespace summary {

struct VarianceDraw {
  double ve, va, vpe;
};

double phenotypic_variance(const VarianceDraw& d);  // VP = VA + VPe + VE
double heritability(const VarianceDraw& d);         // h2 = VA / VP
double repeatability(const VarianceDraw& d);        // rep = (VA + VPe) / VP
double permanent_ratio(const VarianceDraw& d);      // c2 = VPe / VP

}  // namespace summary
