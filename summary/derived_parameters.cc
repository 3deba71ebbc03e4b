#include "derived_parameters.h"

namespace summary {

// A missing component (NaN) propagates through these, which is what we want:
// the derived draw is then missing too.
double phenotypic_variance(const VarianceDraw& d) { return d.va + d.vpe + d.ve; }
double heritability(const VarianceDraw& d) { return d.va / phenotypic_variance(d); }
double repeatability(const VarianceDraw& d) { return (d.va + d.vpe) / phenotypic_variance(d); }
double permanent_ratio(const VarianceDraw& d) { return d.vpe / phenotypic_variance(d); }

}  // namespace summary
