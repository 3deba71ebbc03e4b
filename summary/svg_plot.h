#pragma once
// Hand-written inline SVG plots for the HTML report: no scripts, no
// external files, so the report opens in any browser offline.
#include <string>
#include <vector>

#include "density_estimate.h"

namespace repgibbs::summary {

// Colour of chain c (0-based) in every plot and legend.
const char* chain_colour(std::size_t chain);

// Trace plot: the draws of every chain against the draw number. Long chains
// are reduced to the minimum and maximum of each of about 600 buckets, so
// spikes stay visible while the file stays small.
std::string trace_plot_svg(const std::vector<std::vector<double>>& chains, const std::string& title);

// Posterior density curve with the 95 % HPD interval shaded and the
// posterior mean marked.
std::string density_plot_svg(const DensityCurve& curve, double hpd_lower, double hpd_upper, double mean,
                             const std::string& title);

}  // namespace repgibbs::summary
