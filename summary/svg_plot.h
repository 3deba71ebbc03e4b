#pragma once
// Hand-written inline SVG plots for the HTML report: no scripts, no
// external files, so the report opens in any browser offline.
#include <string>
#include <vector>

#include "density_estimate.h"

namespace summary {

// Colour of chain c (0-based) in every plot and legend.
const char* ChainColour(std::size_t chain);

// Where draw i of a chain sits on the x axis of a trace plot: first + i * step
// (sweep numbers when the run's burn-in and lag are known, otherwise the
// saved-sample numbers), and what the axis is called.
struct DrawAxis {
  double first = 1.0, step = 1.0;
  std::string label = "saved sample";
};

// Trace plot: the draws of every chain against their position. Long chains
// are reduced to the minimum and maximum of each of about 600 buckets, so
// spikes stay visible while the file stays small. `yLabel` names the
// parameter.
std::string TracePlotSvg(const std::vector<std::vector<double>>& chains, const std::string& title,
                         const DrawAxis& drawAxis, const std::string& yLabel);

// Posterior density of the pooled draws with the 95 % HPD interval shaded
// and the posterior mean marked, and each chain's own density as a thin line
// in its colour (when there are several). `xLabel` names the parameter.
// `note`, when given, is written at the top right inside the frame (draws
// beyond a cut axis).
std::string DensityPlotSvg(const DensityCurve& curve, const std::vector<DensityCurve>& chainCurves, double hpdLower,
                           double hpdUpper, double mean, const std::string& title, const std::string& xLabel,
                           const std::string& note = "");

// Counts of `values` in `bins` equal bins from lo to hi (values outside go
// to the end bins).
std::string HistogramSvg(const std::vector<double>& values, double lo, double hi, std::size_t bins,
                         const std::string& title, const std::string& xLabel, const std::string& yLabel);

}  // namespace summary
