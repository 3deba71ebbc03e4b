#include "derived_parameters.h"

namespace summary {

// A missing component (NaN) propagates through these, which is what we want:
// the derived draw is then missing too.
// Without random effects vef is +0, and adding it changes no bit.
double PhenotypicVariance(const VarianceDraw& d) { return d.va + d.vpe + d.ve + d.vef; }
double Heritability(const VarianceDraw& d) { return d.va / PhenotypicVariance(d); }
double Repeatability(const VarianceDraw& d) { return (d.va + d.vpe) / PhenotypicVariance(d); }
double PermanentRatio(const VarianceDraw& d) { return d.vpe / PhenotypicVariance(d); }

}  // namespace summary
