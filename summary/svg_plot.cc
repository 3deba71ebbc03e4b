#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace summary {
namespace {

constexpr double kWidth = 560, kHeight = 230;
constexpr double kLeft = 70, kRight = 14, kTop = 26, kBottom = 34;
constexpr std::size_t kTraceBuckets = 600;

struct Axis {
  double lo, hi;  // data range mapped onto the plot
  double pixelLo, pixelHi;
  double Map(double v) const { return pixelLo + (v - lo) / (hi - lo) * (pixelHi - pixelLo); }
};

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Ticks at 1, 2 or 5 times a power of ten, about `target` of them. The
// ticks are counted, not stepped: on a range of a few ulps (a ratio such as
// h2 whose draws differ only by rounding) `t += step` would not move `t`.
// When the step is below the spacing of doubles there, or the count is out
// of reason, the two ends are the ticks.
std::vector<double> NiceTicks(double lo, double hi, int target, double& step) {
  step = hi - lo;
  if (!(hi > lo) || !std::isfinite(step)) return {};
  const double raw = (hi - lo) / target;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / magnitude;
  const double nice = (fraction < 1.5 ? 1.0 : fraction < 3.5 ? 2.0 : fraction < 7.5 ? 5.0 : 10.0) * magnitude;
  const double first = std::ceil(lo / nice), last = std::floor(hi / nice + 1e-9);
  const bool resolvable = lo + nice != lo && hi - nice != hi && std::isfinite(first) && std::isfinite(last);
  if (!resolvable || !(last >= first) || last - first > 4.0 * target) return {lo, hi};
  step = nice;
  std::vector<double> ticks;
  const int count = int(last - first);
  for (int i = 0; i <= count; ++i) {
    const double t = (first + double(i)) * step;
    ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
  }
  return ticks;
}

std::string TickLabel(double v, double step) {
  // Enough decimals to tell ticks `step` apart, at most what a double holds;
  // ticks of a small scale (the density of a variance of 10^5) in powers of
  // ten instead ("2e-05"), which keeps them short enough for the margin.
  const int decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 17);
  char b[400];
  if (decimals > 4 && v == 0.0)
    return "0";
  else if (decimals > 4 && std::abs(v) < 1e-3)
    std::snprintf(b, sizeof b, "%.*g", std::max(1, decimals + int(std::floor(std::log10(std::abs(v)))) + 1), v);
  else
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// Where a tick label of the x axis goes: centred under its tick, or moved
// in as far as it would stick out of the picture (the last label of a
// trace, "100000", at the right edge). A digit of the 11 px font is about
// 7 px wide.
double TickLabelCentre(double px, const std::string& label) {
  const double half = 3.6 * double(label.size());
  return std::clamp(px, std::min(half + 1.0, kWidth / 2), std::max(kWidth - half - 1.0, kWidth / 2));
}

std::string Frame(const Axis& x, const Axis& y, const std::string& title, const std::string& xLabel,
                  const std::string& yLabel) {
  std::string s = "<rect x='" + Num(kLeft) + "' y='" + Num(kTop) + "' width='" + Num(kWidth - kLeft - kRight) +
                  "' height='" + Num(kHeight - kTop - kBottom) + "' fill='#fbfbfd' stroke='#c8ccd4'/>";
  s += "<text x='" + Num(kLeft) + "' y='16' class='t'>" + title + "</text>";
  double step;
  for (double t : NiceTicks(x.lo, x.hi, 6, step)) {
    const double px = x.Map(t);
    s += "<line x1='" + Num(px) + "' y1='" + Num(kHeight - kBottom) + "' x2='" + Num(px) + "' y2='" +
         Num(kHeight - kBottom + 4) + "' stroke='#555'/>";
    const std::string label = TickLabel(t, step);
    s += "<text x='" + Num(TickLabelCentre(px, label)) + "' y='" + Num(kHeight - kBottom + 16) +
         "' text-anchor='middle'>" + label + "</text>";
  }
  s += "<text x='" + Num((kLeft + kWidth - kRight) / 2) + "' y='" + Num(kHeight - 3) +
       "' text-anchor='middle' class='l'>" + xLabel + "</text>";
  for (double t : NiceTicks(y.lo, y.hi, 5, step)) {
    const double py = y.Map(t);
    s += "<line x1='" + Num(kLeft) + "' y1='" + Num(py) + "' x2='" + Num(kWidth - kRight) + "' y2='" + Num(py) +
         "' stroke='#e3e6eb'/>";
    s += "<text x='" + Num(kLeft - 5) + "' y='" + Num(py + 4) + "' text-anchor='end'>" + TickLabel(t, step) + "</text>";
  }
  const double middle = (kTop + kHeight - kBottom) / 2;
  s += "<text x='12' y='" + Num(middle) + "' transform='rotate(-90 12 " + Num(middle) +
       ")' text-anchor='middle' class='l'>" + yLabel + "</text>";
  return s;
}

// `kind` (trace, density, histogram) is the class of the picture.
std::string OpenSvg(const char* kind) {
  return std::string("<svg xmlns='http://www.w3.org/2000/svg' class='") + kind + "' viewBox='0 0 " + Num(kWidth) + " " +
         Num(kHeight) + "' role='img'>";
}

Axis Padded(double lo, double hi, double pixelLo, double pixelHi) {
  if (!(hi > lo)) {
    const double half = std::max(std::abs(lo) * 0.05, 0.5);
    return {lo - half, hi + half, pixelLo, pixelHi};
  }
  const double pad = (hi - lo) * 0.04;
  return {lo - pad, hi + pad, pixelLo, pixelHi};
}

}  // namespace

// Okabe and Ito's palette ("Color Universal Design", 2008), which readers
// with any of the common colour vision deficiencies tell apart; the yellow
// comes last, being faint on white.
const char* ChainColour(std::size_t chain) {
  static const char* const kPalette[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                         "#E69F00", "#56B4E9", "#000000", "#F0E442"};
  return kPalette[chain % std::size(kPalette)];
}

std::string TracePlotSvg(const std::vector<std::vector<double>>& chains, const std::string& title,
                         const DrawAxis& drawAxis, const std::string& yLabel) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  std::size_t longest = 0;
  for (const auto& chain : chains) {
    longest = std::max(longest, chain.size());
    for (double v : chain)
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  }
  std::string s = OpenSvg("trace");
  if (longest == 0 || !std::isfinite(lo)) return s + "<text x='20' y='40'>no draws to plot</text></svg>";
  const auto at = [&](std::size_t i) { return drawAxis.first + double(i) * drawAxis.step; };
  const Axis x{at(0), longest > 1 ? at(longest - 1) : at(0) + drawAxis.step, kLeft, kWidth - kRight};
  const Axis y = Padded(lo, hi, kHeight - kBottom, kTop);
  s += Frame(x, y, title, drawAxis.label, yLabel);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    const auto& chain = chains[c];
    const std::size_t perBucket = std::max<std::size_t>(1, (chain.size() + kTraceBuckets - 1) / kTraceBuckets);
    std::string points;
    for (std::size_t start = 0; start < chain.size(); start += perBucket) {
      const std::size_t end = std::min(chain.size(), start + perBucket);
      std::size_t first = start, second = start;  // positions of min and max, in draw order
      for (std::size_t i = start; i < end; ++i) {
        if (chain[i] < chain[first]) first = i;
        if (chain[i] > chain[second]) second = i;
      }
      if (first > second) std::swap(first, second);
      for (std::size_t i : {first, second}) {
        if (!std::isfinite(chain[i])) continue;
        points += Num(x.Map(at(i))) + "," + Num(y.Map(chain[i])) + " ";
        if (first == second) break;
      }
    }
    s += "<polyline fill='none' stroke='" + std::string(ChainColour(c)) +
         "' stroke-width='0.8' stroke-opacity='0.75' points='" + points + "'/>";
  }
  return s + "</svg>";
}

std::string DensityPlotSvg(const DensityCurve& curve, const std::vector<DensityCurve>& chainCurves, double hpdLower,
                           double hpdUpper, double mean, const std::string& title, const std::string& xLabel,
                           const std::string& note) {
  std::string s = OpenSvg("density");
  if (curve.x.empty()) return s + "<text x='20' y='40'>density not available (constant or too few draws)</text></svg>";
  double top = *std::max_element(curve.density.begin(), curve.density.end());
  for (const DensityCurve& c : chainCurves)
    for (std::size_t i = 0; i < c.x.size(); ++i)
      if (c.x[i] >= curve.x.front() && c.x[i] <= curve.x.back()) top = std::max(top, c.density[i]);
  const Axis x{curve.x.front(), curve.x.back(), kLeft, kWidth - kRight};
  const Axis y{0.0, top * 1.08, kHeight - kBottom, kTop};
  s += Frame(x, y, title, xLabel, "density");
  const auto area = [&](double from, double to) {
    std::string path = std::string("M").append(Num(x.Map(from))).append(",").append(Num(y.Map(0.0)));
    for (std::size_t i = 0; i < curve.x.size(); ++i)
      if (curve.x[i] >= from && curve.x[i] <= to)
        path += " L" + Num(x.Map(curve.x[i])) + "," + Num(y.Map(curve.density[i]));
    return path + " L" + Num(x.Map(to)) + "," + Num(y.Map(0.0)) + " Z";
  };
  s += "<path d='" + area(curve.x.front(), curve.x.back()) + "' fill='#dbe6f3' stroke='none'/>";
  if (std::isfinite(hpdLower) && std::isfinite(hpdUpper)) {
    s += "<path d='" + area(hpdLower, hpdUpper) + "' fill='#a9c4e2' stroke='none'/>";
    for (double b : {hpdLower, hpdUpper})
      s += "<line x1='" + Num(x.Map(b)) + "' y1='" + Num(y.Map(0.0)) + "' x2='" + Num(x.Map(b)) + "' y2='" + Num(kTop) +
           "' stroke='#0072B2' stroke-dasharray='4 3' class='hpd'/>";
  }
  // Each chain's own density, thin and in its colour: chains that disagree
  // show as curves apart from each other and from the pooled one.
  for (std::size_t c = 0; c < chainCurves.size() && chainCurves.size() > 1; ++c) {
    std::string line;
    for (std::size_t i = 0; i < chainCurves[c].x.size(); ++i)
      if (chainCurves[c].x[i] >= curve.x.front() && chainCurves[c].x[i] <= curve.x.back())
        line += Num(x.Map(chainCurves[c].x[i])) + "," + Num(y.Map(chainCurves[c].density[i])) + " ";
    s += "<polyline fill='none' stroke='" + std::string(ChainColour(c)) +
         "' stroke-width='1' stroke-opacity='0.85' points='" + line + "'/>";
  }
  std::string line;
  for (std::size_t i = 0; i < curve.x.size(); ++i)
    line += Num(x.Map(curve.x[i])) + "," + Num(y.Map(curve.density[i])) + " ";
  s += "<polyline fill='none' stroke='#1d2430' stroke-width='2' points='" + line + "'/>";
  if (std::isfinite(mean))
    s += "<line x1='" + Num(x.Map(mean)) + "' y1='" + Num(y.Map(0.0)) + "' x2='" + Num(x.Map(mean)) + "' y2='" +
         Num(kTop) + "' stroke='#000000' stroke-width='1.2' stroke-dasharray='6 2 1 2'/>";
  if (!note.empty())
    s += "<text x='" + Num(kWidth - kRight - 4) + "' y='" + Num(kTop + 13) + "' text-anchor='end' class='l'>" + note +
         "</text>";
  return s + "</svg>";
}

std::string HistogramSvg(const std::vector<double>& values, double lo, double hi, std::size_t bins,
                         const std::string& title, const std::string& xLabel, const std::string& yLabel) {
  std::string s = OpenSvg("histogram");
  if (values.empty() || bins == 0 || !(hi > lo)) return s + "<text x='20' y='40'>no values to plot</text></svg>";
  std::vector<std::size_t> counts(bins, 0);
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    const double position = (v - lo) / (hi - lo) * double(bins);
    counts[std::size_t(std::clamp(position, 0.0, double(bins - 1)))] += 1;
  }
  const double top = double(*std::max_element(counts.begin(), counts.end()));
  const Axis x{lo, hi, kLeft, kWidth - kRight};
  const Axis y{0.0, std::max(1.0, top) * 1.08, kHeight - kBottom, kTop};
  s += Frame(x, y, title, xLabel, yLabel);
  const double width = (hi - lo) / double(bins);
  for (std::size_t b = 0; b < bins; ++b) {
    if (counts[b] == 0) continue;
    const double left = x.Map(lo + width * double(b)), right = x.Map(lo + width * double(b + 1));
    s += "<rect x='" + Num(left) + "' y='" + Num(y.Map(double(counts[b]))) + "' width='" + Num(right - left - 1) +
         "' height='" + Num(y.Map(0.0) - y.Map(double(counts[b]))) + "' fill='#0072B2'><title>" +
         std::to_string(counts[b]) + "</title></rect>";
  }
  return s + "</svg>";
}

}  // namespace summary
