#include "derived_parameters.h"

namespace summary {

// A missing component (NaN) propagates through these, which is what we want:
// the derived draw is then missing too.
double PhenotypicVariance(const VarianceDraw& d) { return d.va + d.vpe + d.ve; }
double Heritability(const VarianceDraw& d) { return d.va / PhenotypicVariance(d); }
double Repeatability(const VarianceDraw& d) { return (d.va + d.vpe) / PhenotypicVariance(d); }
double PermanentRatio(const VarianceDraw& d) { return d.vpe / PhenotypicVariance(d); }

}  // namespace summary
