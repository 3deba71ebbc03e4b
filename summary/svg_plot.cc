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
  double pixel_lo, pixel_hi;
  double map(double v) const { return pixel_lo + (v - lo) / (hi - lo) * (pixel_hi - pixel_lo); }
};

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Ticks at 1, 2 or 5 times a power of ten, about `target` of them. The
// ticks are counted, not stepped: on a range of a few ulps (a ratio such as
// h2 whose draws differ only by rounding) `t += step` would not move `t`.
// When the step is below the spacing of doubles there, or the count is out
// of reason, the two ends are the ticks.
std::vector<double> nice_ticks(double lo, double hi, int target, double& step) {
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

std::string tick_label(double v, double step) {
  // Enough decimals to tell ticks `step` apart, at most what a double holds.
  const int decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 17);
  char b[400];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

std::string frame(const Axis& x, const Axis& y, const std::string& title, const std::string& x_label,
                  const std::string& y_label) {
  std::string s = "<rect x='" + num(kLeft) + "' y='" + num(kTop) + "' width='" +
                  num(kWidth - kLeft - kRight) + "' height='" + num(kHeight - kTop - kBottom) +
                  "' fill='#fbfbfd' stroke='#c8ccd4'/>";
  s += "<text x='" + num(kLeft) + "' y='16' class='t'>" + title + "</text>";
  double step;
  for (double t : nice_ticks(x.lo, x.hi, 6, step)) {
    const double px = x.map(t);
    s += "<line x1='" + num(px) + "' y1='" + num(kHeight - kBottom) + "' x2='" + num(px) + "' y2='" +
         num(kHeight - kBottom + 4) + "' stroke='#555'/>";
    s += "<text x='" + num(px) + "' y='" + num(kHeight - kBottom + 16) + "' text-anchor='middle'>" +
         tick_label(t, step) + "</text>";
  }
  s += "<text x='" + num((kLeft + kWidth - kRight) / 2) + "' y='" + num(kHeight - 3) +
       "' text-anchor='middle' class='l'>" + x_label + "</text>";
  for (double t : nice_ticks(y.lo, y.hi, 5, step)) {
    const double py = y.map(t);
    s += "<line x1='" + num(kLeft) + "' y1='" + num(py) + "' x2='" + num(kWidth - kRight) + "' y2='" +
         num(py) + "' stroke='#e3e6eb'/>";
    s += "<text x='" + num(kLeft - 5) + "' y='" + num(py + 4) + "' text-anchor='end'>" +
         tick_label(t, step) + "</text>";
  }
  const double middle = (kTop + kHeight - kBottom) / 2;
  s += "<text x='12' y='" + num(middle) + "' transform='rotate(-90 12 " + num(middle) +
       ")' text-anchor='middle' class='l'>" + y_label + "</text>";
  return s;
}

std::string open_svg() {
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 " + num(kWidth) + " " + num(kHeight) +
         "' role='img'>";
}

Axis padded(double lo, double hi, double pixel_lo, double pixel_hi) {
  if (!(hi > lo)) {
    const double half = std::max(std::abs(lo) * 0.05, 0.5);
    return {lo - half, hi + half, pixel_lo, pixel_hi};
  }
  const double pad = (hi - lo) * 0.04;
  return {lo - pad, hi + pad, pixel_lo, pixel_hi};
}

}  // namespace

// Okabe and Ito's palette ("Color Universal Design", 2008), which readers
// with any of the common colour vision deficiencies tell apart; the yellow
// comes last, being faint on white.
const char* chain_colour(std::size_t chain) {
  static const char* const palette[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                        "#E69F00", "#56B4E9", "#000000", "#F0E442"};
  return palette[chain % std::size(palette)];
}

std::string trace_plot_svg(const std::vector<std::vector<double>>& chains, const std::string& title,
                           const DrawAxis& draw_axis, const std::string& y_label) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  std::size_t longest = 0;
  for (const auto& chain : chains) {
    longest = std::max(longest, chain.size());
    for (double v : chain)
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  }
  std::string s = open_svg();
  if (longest == 0 || !std::isfinite(lo)) return s + "<text x='20' y='40'>no draws to plot</text></svg>";
  const auto at = [&](std::size_t i) { return draw_axis.first + double(i) * draw_axis.step; };
  const Axis x{at(0), longest > 1 ? at(longest - 1) : at(0) + draw_axis.step, kLeft, kWidth - kRight};
  const Axis y = padded(lo, hi, kHeight - kBottom, kTop);
  s += frame(x, y, title, draw_axis.label, y_label);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    const auto& chain = chains[c];
    const std::size_t per_bucket = std::max<std::size_t>(1, (chain.size() + kTraceBuckets - 1) / kTraceBuckets);
    std::string points;
    for (std::size_t start = 0; start < chain.size(); start += per_bucket) {
      const std::size_t end = std::min(chain.size(), start + per_bucket);
      std::size_t first = start, second = start;  // positions of min and max, in draw order
      for (std::size_t i = start; i < end; ++i) {
        if (chain[i] < chain[first]) first = i;
        if (chain[i] > chain[second]) second = i;
      }
      if (first > second) std::swap(first, second);
      for (std::size_t i : {first, second}) {
        if (!std::isfinite(chain[i])) continue;
        points += num(x.map(at(i))) + "," + num(y.map(chain[i])) + " ";
        if (first == second) break;
      }
    }
    s += "<polyline fill='none' stroke='" + std::string(chain_colour(c)) +
         "' stroke-width='0.8' stroke-opacity='0.75' points='" + points + "'/>";
  }
  return s + "</svg>";
}

std::string density_plot_svg(const DensityCurve& curve, const std::vector<DensityCurve>& chain_curves,
                             double hpd_lower, double hpd_upper, double mean, const std::string& title,
                             const std::string& x_label) {
  std::string s = open_svg();
  if (curve.x.empty()) return s + "<text x='20' y='40'>density not available (constant or too few draws)</text></svg>";
  double top = *std::max_element(curve.density.begin(), curve.density.end());
  for (const DensityCurve& c : chain_curves)
    for (std::size_t i = 0; i < c.x.size(); ++i)
      if (c.x[i] >= curve.x.front() && c.x[i] <= curve.x.back()) top = std::max(top, c.density[i]);
  const Axis x{curve.x.front(), curve.x.back(), kLeft, kWidth - kRight};
  const Axis y{0.0, top * 1.08, kHeight - kBottom, kTop};
  s += frame(x, y, title, x_label, "density");
  const auto area = [&](double from, double to) {
    std::string path = std::string("M").append(num(x.map(from))).append(",").append(num(y.map(0.0)));
    for (std::size_t i = 0; i < curve.x.size(); ++i)
      if (curve.x[i] >= from && curve.x[i] <= to)
        path += " L" + num(x.map(curve.x[i])) + "," + num(y.map(curve.density[i]));
    return path + " L" + num(x.map(to)) + "," + num(y.map(0.0)) + " Z";
  };
  s += "<path d='" + area(curve.x.front(), curve.x.back()) + "' fill='#dbe6f3' stroke='none'/>";
  if (std::isfinite(hpd_lower) && std::isfinite(hpd_upper)) {
    s += "<path d='" + area(hpd_lower, hpd_upper) + "' fill='#a9c4e2' stroke='none'/>";
    for (double b : {hpd_lower, hpd_upper})
      s += "<line x1='" + num(x.map(b)) + "' y1='" + num(y.map(0.0)) + "' x2='" + num(x.map(b)) + "' y2='" +
           num(kTop) + "' stroke='#0072B2' stroke-dasharray='4 3'/>";
  }
  // Each chain's own density, thin and in its colour: chains that disagree
  // show as curves apart from each other and from the pooled one.
  for (std::size_t c = 0; c < chain_curves.size() && chain_curves.size() > 1; ++c) {
    std::string line;
    for (std::size_t i = 0; i < chain_curves[c].x.size(); ++i)
      if (chain_curves[c].x[i] >= curve.x.front() && chain_curves[c].x[i] <= curve.x.back())
        line += num(x.map(chain_curves[c].x[i])) + "," + num(y.map(chain_curves[c].density[i])) + " ";
    s += "<polyline fill='none' stroke='" + std::string(chain_colour(c)) +
         "' stroke-width='1' stroke-opacity='0.85' points='" + line + "'/>";
  }
  std::string line;
  for (std::size_t i = 0; i < curve.x.size(); ++i)
    line += num(x.map(curve.x[i])) + "," + num(y.map(curve.density[i])) + " ";
  s += "<polyline fill='none' stroke='#1d2430' stroke-width='2' points='" + line + "'/>";
  if (std::isfinite(mean))
    s += "<line x1='" + num(x.map(mean)) + "' y1='" + num(y.map(0.0)) + "' x2='" + num(x.map(mean)) +
         "' y2='" + num(kTop) + "' stroke='#000000' stroke-width='1.2' stroke-dasharray='6 2 1 2'/>";
  return s + "</svg>";
}

std::string histogram_svg(const std::vector<double>& values, double lo, double hi, std::size_t bins,
                          const std::string& title, const std::string& x_label, const std::string& y_label) {
  std::string s = open_svg();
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
  s += frame(x, y, title, x_label, y_label);
  const double width = (hi - lo) / double(bins);
  for (std::size_t b = 0; b < bins; ++b) {
    if (counts[b] == 0) continue;
    const double left = x.map(lo + width * double(b)), right = x.map(lo + width * double(b + 1));
    s += "<rect x='" + num(left) + "' y='" + num(y.map(double(counts[b]))) + "' width='" + num(right - left - 1) +
         "' height='" + num(y.map(0.0) - y.map(double(counts[b]))) + "' fill='#0072B2'><title>" +
         std::to_string(counts[b]) + "</title></rect>";
  }
  return s + "</svg>";
}

}  // namespace summary
