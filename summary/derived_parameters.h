#pragma once
// Genetic parameters computed per sample from the variance components.
#include <vector>

namespace summary {

struct VarianceDraw {
  double ve, va, vpe;
  double vef = 0.0;  // the variances of the random effects, summed in their order (0 without)
};

double PhenotypicVariance(const VarianceDraw& d);  // VP = VA + VPe + VE (+ the Vef<K>)
double Heritability(const VarianceDraw& d);        // h2 = VA / VP
double Repeatability(const VarianceDraw& d);       // rep = (VA + VPe) / VP
double PermanentRatio(const VarianceDraw& d);      // c2 = VPe / VP

}  // namespace summary
