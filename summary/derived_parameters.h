#pragma once
// Genetic parameters computed per sample from the variance components.
#include <vector>

namespace summary {

struct VarianceDraw {
  double ve, va, vpe;
};

double PhenotypicVariance(const VarianceDraw& d);  // VP = VA + VPe + VE
double Heritability(const VarianceDraw& d);        // h2 = VA / VP
double Repeatability(const VarianceDraw& d);       // rep = (VA + VPe) / VP
double PermanentRatio(const VarianceDraw& d);      // c2 = VPe / VP

}  // namespace summary
