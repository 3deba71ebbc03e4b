#pragma once
// Kernel density estimate of pooled draws, for the posterior density plots.
#include <limits>
#include <vector>

namespace summary {

struct DensityCurve {
  double bandwidth = 0.0;
  std::vector<double> x, density;  // empty when it cannot be estimated
};

// Silverman's rule of thumb (Silverman 1986, Density Estimation for
// Statistics and Data Analysis, eq. 3.31):
//   h = 0.9 * min(sd, IQR / 1.34) * n^(-1/5),
// falling back to sd when the IQR is zero. 0 for constant draws.
double SilvermanBandwidth(const std::vector<double>& sorted);

// Gaussian kernel density on `points` equally spaced points from
// min - 3h to max + 3h. The draws are first binned linearly on the grid
// (Wand 1994, Journal of Computational and Graphical Statistics 3(4)), so
// the cost does not grow with draws x points.
//
// A parameter with bounds (a variance >= 0, a ratio in [0, 1]) gets its
// curve cut at them, and the kernel mass that would spill over is reflected
// back (Silverman 1986, section 2.10): no VPe density below 0, and none lost.
//
// `viewLower` and `viewUpper` cut the curve to the range a plot shows (a
// long tail of a few draws would otherwise squeeze the bulk into a spike):
// the points are spent there, and the draws beyond still count in the
// normalisation, so the curve is the same density over less of its range.
DensityCurve KernelDensity(const std::vector<double>& sorted, int points = 256,
                           double lower = -std::numeric_limits<double>::infinity(),
                           double upper = std::numeric_limits<double>::infinity(),
                           double viewLower = -std::numeric_limits<double>::infinity(),
                           double viewUpper = std::numeric_limits<double>::infinity());

}  // namespace summary
