/*
 * Builds the whole report as one HTML string, from top to bottom: the inline style, one line per
 * chain with its colour swatch and draw counts, the verdict cards, the notes, one card of trace
 * and density plots per plotted parameter, the table of every parameter, the breeding values and a
 * help section. The trust verdict is computed once and feeds both the verdict cards and the red
 * Geweke cells of the table. report.rows, draws.parameters and the verdict's gewekeFlagged are
 * read by the same index, one entry per parameter, and each parameter's chains follow the chain
 * order of draws.sources.
 */
#include "html_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "breeding_values.h"
#include "density_estimate.h"
#include "html_text.h"
#include "number_text.h"
#include "sort_draws.h"
#include "svg_plot.h"
#include "trust_verdict.h"

namespace summary {
namespace {

const char* kStyle = R"(
body{font-family:"DejaVu Sans",Arial,Helvetica,sans-serif;margin:24px auto;max-width:1180px;color:#1d2430;background:#fff}
h1{font-size:24px;margin:0 0 4px}h2{font-size:18px;margin:28px 0 10px;border-bottom:2px solid #1f5fa8;padding-bottom:4px}
.sub{color:#555;margin:0 0 14px}
.chains span{display:inline-block;margin-right:16px}.swatch{display:inline-block;width:14px;height:4px;margin-right:5px;vertical-align:middle}
.notes{background:#fff6dd;border:1px solid #e8c770;border-radius:6px;padding:8px 14px;margin:12px 0}
.notes li{margin:3px 0}
.card{border:1px solid #d6dae2;border-radius:8px;padding:10px 14px;margin:14px 0;break-inside:avoid}
.card h3{margin:0;font-size:17px}.card .meaning{color:#555;font-weight:normal;font-size:14px}
.key{margin:4px 0 6px;font-size:14px}.key b{color:#123e6e}
.plots{display:flex;gap:12px}.plots svg{width:50%;height:auto;font-size:11px;fill:#333}
svg text.t{font-size:13px;font-weight:bold}svg text.l{font-size:11px;fill:#555}
table{border-collapse:collapse;font-size:13px;width:100%}
th,td{padding:4px 6px;text-align:right;border-bottom:1px solid #e3e6eb;white-space:nowrap}
th{background:#eef2f8;position:sticky;top:0;white-space:normal;vertical-align:bottom}
table.all{font-size:12px}table.all td,table.all th{padding:3px 4px}td:first-child,th:first-child{text-align:left;font-weight:bold}
tr.group td{background:#f6f8fb}
td.warn,tr.group td.warn{background:#fde2c4}td.bad,tr.group td.bad{background:#f7c3c9}
.verdict{display:flex;flex-wrap:wrap;gap:10px;margin:12px 0;align-items:flex-start}
.verdict div{border-radius:8px;padding:8px 12px;flex:1 1 250px;font-size:14px}
.verdict .doubt{background:#fdecee;border:1px solid #e3a1aa}.verdict .todo{background:#eef4fb;border:1px solid #a9c1de;flex-basis:100%}
.verdict .fine{background:#eaf6ec;border:1px solid #9fcfaa;flex-basis:100%}
.verdict ul{margin:4px 0;padding-left:18px}.verdict .others{flex-basis:100%}.verdict .others ul{columns:3 300px}.verdict li{break-inside:avoid}
.rankings{display:flex;gap:20px;flex-wrap:wrap}.rankings table{width:auto;flex:1 1 380px}caption{text-align:left;font-weight:bold;padding:4px 0}
.help dt{font-weight:bold;margin-top:6px}.help dd{margin:2px 0 0 18px}
)";

// Builds the printf format at run time from the number of decimals. Fixed(1.23456, 3) uses "%.3f"
// and gives 1.235, Fixed(612.7, 0) gives 613, and a NaN gives NA.
std::string Fixed(double v, int decimals) { return FormatOrNa(("%." + std::to_string(decimals) + "f").c_str(), v); }

// Cell classes flag figures a breeder should look at before trusting a run.
std::string RhatClass(double r) { return !std::isfinite(r) ? "" : r > 1.1 ? "bad" : r > 1.01 ? "warn" : ""; }
// As in RhatClass, a NaN gets no class. Otherwise the tests are strict: e = 80 is bad, 250 is
// warn, and exactly 400 is left unshaded.
std::string EssClass(double e) { return !std::isfinite(e) ? "" : e < 100 ? "bad" : e < 400 ? "warn" : ""; }

// The text is inserted as given, so callers pass numbers or text already escaped. The class goes
// into a single-quoted attribute.
std::string Cell(const std::string& text, const std::string& cssClass = "") {
  return cssClass.empty() ? "<td>" + text + "</td>" : "<td class='" + cssClass + "'>" + text + "</td>";
}

// Where the draws sit on the trace plot's x axis: sweep numbers when the
// run's burn-in and lag are known (saved sample k is the state after sweep
// (burn-in/lag + k) * lag), otherwise the saved-sample numbers.
DrawAxis DrawAxisOf(const SummaryReport& report) {
  const DrawSelection& selection = report.draws.selection;
  // Worked through: drop 100, thin 2, burn-in 1000 and lag 10 give first sample 101 and step 2,
  // and burnCycles is 100. The axis then starts at (100 + 101) * 10 = 2010 and steps by 20 sweeps.
  const double firstSample = double(selection.drop + 1), step = double(selection.thin);
  // A lag below 1 cannot scale the axis, so the saved-sample numbers are used instead.
  if (report.run.lag < 1) return {firstSample, step, "saved sample (number in Results.txt)"};
  // burnIn / lag is integer division done before the conversion, so burn-in 1005 with lag 10
  // counts 100 cycles.
  const double lag = double(report.run.lag), burnCycles = double(report.run.burnIn / report.run.lag);
  return {(burnCycles + firstSample) * lag, step * lag,
          "sweep (burn-in " + std::to_string(report.run.burnIn) + ", lag " + std::to_string(report.run.lag) + ")"};
}

// What a density plot shows of the x axis: every draw, unless a long tail
// (a variance that now and then wanders far off) would squeeze the rest
// into a spike at one side; then that side stops one width of the 95 % HPD
// interval beyond it, so that the interval fills at least a third of the
// plot, and the plot says how many draws lie beyond. A normal posterior
// (draws within about 4 SD of the mean, the interval 4 SD wide) is never
// cut.
struct DensityView {
  // An infinite bound means that side is not cut. DensityViewOf replaces a bound only when the
  // draws reach past it.
  double lower = -std::numeric_limits<double>::infinity();
  double upper = std::numeric_limits<double>::infinity();
  // Number of draws outside [lower, upper], which the plot reports under the axis.
  std::size_t beyond = 0;
};

DensityView DensityViewOf(const std::vector<double>& sorted, double hpdLower, double hpdUpper) {
  DensityView view;
  const double width = hpdUpper - hpdLower;
  // With no draws, or with an HPD width that is zero or NaN, the view stays uncut, because the cut
  // is measured in HPD widths.
  if (sorted.empty() || !(width > 0.0)) return view;
  // Example: HPD [2, 6] has width 4. A lowest draw of 1 stays inside -2, so the left side is not
  // cut. A highest draw of 15 passes 10, so the right side stops at 10.
  if (sorted.front() < hpdLower - width) view.lower = hpdLower - width;
  if (sorted.back() > hpdUpper + width) view.upper = hpdUpper + width;
  // Each true comparison adds 1 for a draw outside the view; with both bounds infinite, no draw
  // counts.
  for (double v : sorted) view.beyond += v < view.lower || v > view.upper;
  return view;
}

// Drops NaN and infinite draws before sorting, so the density, the cut and the percentage beyond
// rest on finite draws only. The vector is taken by value, so the caller's chain is left
// untouched.
std::vector<double> SortedFinite(std::vector<double> draws) {
  std::erase_if(draws, [](double v) { return !std::isfinite(v); });
  SortDraws(draws);
  return draws;
}

DensityCurve DensityOf(const std::vector<double>& sorted, const ParameterDraws& p, const DensityView& view) {
  // Passes 256, the parameter's own lower and upper bounds and the view's range to KernelDensity.
  // Every curve of one card is drawn over the same view.
  return KernelDensity(sorted, 256, p.lowerBound, p.upperBound, view.lower, view.upper);
}

std::string ParameterCard(const ParameterDraws& draws, const ParameterSummary& s, const DrawAxis& axis) {
  std::vector<double> pooled;
  for (const auto& chain : draws.chains) pooled.insert(pooled.end(), chain.begin(), chain.end());
  // A summary that carries any note, such as a constant parameter's, gets no density curves. The
  // trace is still drawn.
  const bool plotted = s.notes.empty();
  pooled = SortedFinite(std::move(pooled));
  const DensityView view = DensityViewOf(pooled, s.hpdLower, s.hpdUpper);
  const DensityCurve curve = plotted ? DensityOf(pooled, draws, view) : DensityCurve{};
  std::vector<DensityCurve> chainCurves;
  // Per-chain curves are drawn only with two or more chains. Each uses the pooled view, so all the
  // curves share one axis.
  if (plotted && draws.chains.size() > 1)
    for (const auto& chain : draws.chains) chainCurves.push_back(DensityOf(SortedFinite(chain), draws, view));
  std::string cut;
  // The percentage is taken over the finite pooled draws: 12 beyond out of 4000 prints "12 draws
  // (0.30 %) beyond the axis".
  if (view.beyond > 0)
    cut = std::to_string(view.beyond) + (view.beyond == 1 ? " draw" : " draws") + " (" +
          Significant(100.0 * double(view.beyond) / double(pooled.size()), 2) + " %) beyond the axis";
  std::string html = "<div class='card'><h3>" + EscapeHtml(s.name) + " <span class='meaning'>" + EscapeHtml(s.meaning) +
                     "</span></h3>";
  html += "<div class='key'>mean <b>" + Significant(s.mean, 4) + "</b> &nbsp; SD " + Significant(s.sd, 4) +
          " &nbsp; 95% HPD <b>[" + Significant(s.hpdLower, 4) + ", " + Significant(s.hpdUpper, 4) +
          "]</b> &nbsp; ESS " + Fixed(s.essBulk, 0) + " (bulk), " + Fixed(s.essTail, 0) + " (tail) &nbsp; R-hat " +
          Fixed(s.rhat, 3);
  // The bandwidth is shown only when it is positive, a test that a NaN also fails.
  if (curve.bandwidth > 0)
    html += " &nbsp; <span class='meaning'>KDE bandwidth " + FormatOrNa("%.4g", curve.bandwidth) + "</span>";
  // The name is escaped for the plot titles and the axis labels alike, because the SVG text lands
  // inside the page.
  html += "</div><div class='plots'>" +
          TracePlotSvg(draws.chains, "Trace of " + EscapeHtml(s.name), axis, EscapeHtml(s.name)) +
          DensityPlotSvg(curve, chainCurves, s.hpdLower, s.hpdUpper, s.mean,
                         "Posterior density of " + EscapeHtml(s.name), EscapeHtml(s.name), cut) +
          "</div></div>\n";
  return html;
}

// Writes one row per parameter, in report order. Rows of plotted parameters carry the group class
// and are tinted, so the variance components stand out from the rest.
std::string StatisticsTable(const SummaryReport& report, const TrustVerdict& verdict) {
  std::string html =
      "<table class='all'><tr><th>parameter</th><th>mean</th><th>SD</th><th>median</th><th>2.5%</th>"
      "<th>97.5%</th><th>HPD95 low</th><th>HPD95 high</th><th>ESS bulk</th><th>ESS tail</th>"
      "<th>ESS mean</th><th>MCSE mean</th>"
      "<th>Geweke z</th><th>ac lag 1</th><th>ac lag 10</th><th>ac lag 50</th><th>R-hat</th></tr>\n";
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    const ParameterSummary& r = report.rows[i];
    const bool group = report.draws.parameters[i].plotted;
    html += group ? "<tr class='group'>" : "<tr>";
    const ParameterDraws& p = report.draws.parameters[i];
    // The hover title gives the meaning, prefixed by the name when the parameter has a label.
    // EscapeHtml turns ' into an entity, so the text cannot end the single-quoted attribute early.
    html += "<td title='" + EscapeHtml(p.label.empty() ? r.meaning : p.name + ", " + r.meaning) + "'>" +
            EscapeHtml(DisplayName(p)) + "</td>";
    for (double v : {r.mean, r.sd, r.median, r.q025, r.q975, r.hpdLower, r.hpdUpper}) html += Cell(Significant(v, 4));
    // ESS is rounded to whole draws and shaded by EssClass.
    for (double ess : {r.essBulk, r.essTail}) html += Cell(Fixed(ess, 0), EssClass(ess));
    html += Cell(Fixed(r.essMean, 0)) + Cell(Significant(r.mcseMean, 2));
    // The 1-based number of the chain with the largest |z| follows in brackets, as in 2.41 (3) for
    // chain 3, and is left out when gewekeChain is 0. The red shading comes from the verdict's
    // flag, not from the size of z.
    html += Cell(Fixed(r.gewekeZ, 2) + (r.gewekeChain ? " <small>(" + std::to_string(r.gewekeChain) + ")</small>" : ""),
                 verdict.gewekeFlagged[i] ? "bad" : "");
    for (double v : {r.acLag1, r.acLag10, r.acLag50}) html += Cell(Fixed(v, 3));
    html += Cell(Fixed(r.rhat, 3), RhatClass(r.rhat)) + "</tr>\n";
  }
  return html + "</table>\n";
}

// Cards at the top: each variance component or genetic parameter that is
// not yet to be trusted, the other parameters together, and what to do.
std::string VerdictCards(const SummaryReport& report, const TrustVerdict& verdict) {
  // The publish text, when present, closes whichever card comes last.
  const std::string publish = verdict.publish.empty() ? "" : "<p>" + EscapeHtml(verdict.publish) + "</p>";
  if (verdict.concerns.empty()) {
    bool judged = false;
    // Nothing has been judged when no row has a finite R-hat, as happens with too few draws per
    // chain. In that case no verdict appears at all, rather than a green card.
    for (const ParameterSummary& r : report.rows) judged = judged || std::isfinite(r.rhat);
    if (!judged) return "";
    return "<div class='verdict'><div class='fine'><b>No warnings:</b> every parameter has ESS bulk and tail of "
           "400 or more, R-hat at most 1.01 and no Geweke z that stays significant after Holm's correction." +
           publish + "</div></div>\n";
  }
  std::string html = "<div class='verdict'>";
  std::string others;
  std::size_t otherCount = 0;
  // Each plotted parameter gets a card of its own. The other parameters are gathered into one list
  // under a count.
  for (const Concern& c : verdict.concerns) {
    std::string reasons;
    // Reasons are joined by semicolons: {"ESS bulk 80", "R-hat 1.05"} gives "ESS bulk 80; R-hat
    // 1.05".
    for (std::size_t k = 0; k < c.reasons.size(); ++k) reasons += (k ? "; " : "") + EscapeHtml(c.reasons[k]);
    if (c.plotted) {
      html +=
          "<div class='doubt'><b>" + EscapeHtml(c.parameter) + " is not yet trustworthy:</b> " + reasons + ".</div>";
    } else {
      ++otherCount;
      others += "<li><b>" + EscapeHtml(c.parameter) + "</b>: " + reasons + "</li>";
    }
  }
  if (otherCount > 0)
    html += "<div class='doubt others'><b>" + std::to_string(otherCount) +
            (otherCount == 1 ? " other parameter is" : " other parameters are") + " not yet trustworthy:</b><ul>" +
            others + "</ul></div>";
  html += "<div class='todo'><b>What to do</b><ul>";
  for (const std::string& advice : verdict.advice) html += "<li>" + EscapeHtml(advice) + "</li>";
  html += "</ul>" + publish + "</div></div>\n";
  return html;
}

// The thresholds stated here (ESS 400 and 100, R-hat 1.01 and 1.1) are the ones EssClass and
// RhatClass apply, so changing one means changing the other.
const char* kHelp = R"(<h2>How to read this report</h2><dl class='help'>
<dt>Trace plot</dt><dd>Each chain's draws in order, one colour per chain (Okabe and Ito's palette, which colour-blind readers tell apart), against the sweep of the run when its burn-in and lag are known (<code>--burn-in</code> and <code>--lag</code>, or the run's run.json), otherwise against the saved-sample number. A good chain looks like a flat, hairy band; chains that drift, show long excursions or sit at different heights have not converged: run longer or drop more of the first samples (<code>--drop</code>).</dd>
<dt>Posterior density</dt><dd>Kernel density estimate of all chains pooled (black; Gaussian kernel, Silverman's rule-of-thumb bandwidth, stated above each plot), and of each chain on its own (thin, in the chain's colour): chains that agree give curves on top of each other. The dark band is the 95 % highest posterior density (HPD) interval, the shortest range holding 95 % of the draws; the dash-dotted line is the posterior mean. Variances cannot be negative and ratios lie between 0 and 1, so their curves stop there (the kernel mass beyond is reflected back); a density piled up at zero means the data say little about that component. When a long tail (a variance that now and then wanders far off) would squeeze the rest into a spike, the axis stops one width of the HPD interval beyond it, and the plot says how many draws lie beyond.</dd>
<dt>Figures</dt><dd>Means, SDs, quantiles and intervals to four significant digits (MCSE to two), whatever the scale of the trait.</dd>
<dt>Mean, SD, median, 2.5 % / 97.5 %</dt><dd>Posterior mean, standard deviation, median and the equal-tailed 95 % credible interval of the pooled draws.</dd>
<dt>ESS bulk, ESS tail, ESS mean</dt><dd>Effective sample sizes (Vehtari et al. 2021): how many independent draws the correlated chains are worth. <i>Bulk</i>: for the centre of the distribution (rank-normalised split chains); <i>tail</i>: for the 5 % and 95 % quantiles, the smaller of the two, which is what interval ends rest on; <i>mean</i>: for the posterior mean (split chains). Aim for at least 400 in bulk and tail; shaded orange below 400, red below 100.</dd>
<dt>MCSE mean</dt><dd>Monte Carlo standard error of the posterior mean, SD/&radic;(ESS mean): how much the reported mean would change if the chains were run again.</dd>
<dt>Geweke z</dt><dd>Compares the mean of the first 10 % with the last 50 % of each chain; roughly standard normal when the chain is stationary. The chain with the largest |z| is shown. With many parameters and chains some |z| pass 2 by chance alone (one test in twenty), so a z is shaded red and counts against a parameter only when it stays significant after Holm's correction for all the z tested (parameters &times; chains) at 5 % together: then the start of that chain differs from its end, usually because the burn-in was too short.</dd>
<dt>ac lag 1 / 10 / 50</dt><dd>Autocorrelation of successive saved draws, averaged over chains. Values near 1 at lag 50 mean very slow mixing: a longer chain or a larger lag is needed.</dd>
<dt>R-hat</dt><dd>Rank-normalised split-R-hat (Vehtari et al. 2021), the larger of the bulk value (compares the location of the halves of all chains) and the folded value (compares their spread, from the draws' distances to the median). Close to 1.00 when they agree; above 1.01 (orange) or 1.1 (red) the chains have not mixed and the figures are not yet reliable.</dd>
<dt>VP, h2, rep, c2</dt><dd>Computed from each draw: VP = VA+VPe+VE, heritability h2 = VA/VP, repeatability rep = (VA+VPe)/VP, permanent environmental ratio c2 = VPe/VP.</dd>
</dl>
)";

}  // namespace

std::string RenderHtmlReport(const SummaryReport& report) {
  const DrawSet& draws = report.draws;
  // Draw counts come from the first parameter's chains. An empty parameter list gives 0 draws in
  // all and 0 kept per chain.
  std::size_t pooled = 0;
  if (!draws.parameters.empty())
    for (const auto& chain : draws.parameters.front().chains) pooled += chain.size();
  std::string html =
      "<!DOCTYPE html>\n<html lang='en'><head><meta charset='utf-8'><title>repgibbs posterior summary</title><style>";
  html += kStyle;
  html += "</style></head><body>\n<h1>Posterior summary of the variance components</h1>\n";
  html += "<p class='sub'>" + std::to_string(draws.sources.size()) +
          (draws.sources.size() == 1 ? " chain" : " chains") + ", " + DroppedText(draws.selection) + ", thinning " +
          std::to_string(draws.selection.thin) + ", " + std::to_string(pooled) +
          " draws in all.</p>\n<div class='chains'>";
  // sources, rowsRead and the first parameter's chains are indexed by the same chain number c,
  // which is shown 1-based.
  for (std::size_t c = 0; c < draws.sources.size(); ++c) {
    const std::size_t kept = draws.parameters.empty() ? 0 : draws.parameters.front().chains[c].size();
    html += "<span><span class='swatch' style='background:" + std::string(ChainColour(c)) + "'></span>chain " +
            std::to_string(c + 1) + ": " + EscapeHtml(draws.sources[c]) + " (" + std::to_string(draws.rowsRead[c]) +
            " read, " + std::to_string(kept) + " kept)</span>";
  }
  html += "</div>\n";
  // Computed once, so that the cards and the table's Geweke shading agree.
  const TrustVerdict verdict = JudgeTrust(report);
  html += VerdictCards(report, verdict);
  if (!report.notes.empty()) {
    html += "<div class='notes'><b>Notes</b><ul>";
    for (const std::string& note : report.notes) html += "<li>" + EscapeHtml(note) + "</li>";
    html += "</ul></div>\n";
  }
  html += "<h2>Variance components and genetic parameters</h2>\n";
  // Only plotted parameters get a card. report.rows[i] must be the summary of draws.parameters[i].
  for (std::size_t i = 0; i < draws.parameters.size(); ++i)
    if (draws.parameters[i].plotted) html += ParameterCard(draws.parameters[i], report.rows[i], DrawAxisOf(report));
  // The table lists every parameter, plotted or not.
  html += "<h2>All parameters</h2>\n" + StatisticsTable(report, verdict);
  html += BreedingValuesHtml(report.breedingValues);
  html += kHelp;
  html += "</body></html>\n";
  return html;
}

}  // namespace summary
