#include "breeding_values.h"

#include <algorithm>
#include <cmath>

#include "formats/pooled_solutions.h"
#include "html_text.h"
#include "io/user_error.h"
#include "number_text.h"
#include "svg_plot.h"

namespace summary {
namespace {

std::string RankingTable(const BreedingValues& values, std::size_t from, std::size_t to, const std::string& caption) {
  const std::vector<SolutionRow>& ranked = values.ranked;
  const bool ids = !values.animalIds.empty();
  std::string html = "<table class='ranking'><caption>" + caption + "</caption><tr><th>rank</th><th>animal</th>" +
                     (ids ? "<th>number</th>" : "") + "<th>breeding value</th><th>SD</th><th>reliability</th></tr>";
  for (std::size_t i = from; i < to; ++i) {
    const SolutionRow& r = ranked[i];
    const bool known = ids && r.animal >= 1 && std::size_t(r.animal) <= values.animalIds.size();
    html += "<tr><td>" + std::to_string(i + 1) + "</td><td>" +
            (ids ? EscapeHtml(known ? values.animalIds[std::size_t(r.animal - 1)] : "?") + "</td><td>" : "") +
            std::to_string(r.animal) + "</td><td>" + Significant(r.mean, 4) + "</td><td>" + Significant(r.sd, 4) +
            "</td><td>" + FormatOrNa("%.3f", r.reliability) + "</td></tr>";
  }
  return html + "</table>";
}

}  // namespace

BreedingValues ReadBreedingValues(const std::string& path) {
  const std::vector<ChainSolutions> chains = ReadChainSolutions(path);
  BreedingValues values{path, {}, {}, {}};
  for (const ChainSolutions& chain : chains) values.chains.push_back(chain.path);
  for (SolutionRow& row : PoolSolutions(chains))
    if (row.kind == "additive") values.ranked.push_back(std::move(row));
  if (values.ranked.empty()) throw UserError(path + ": no row of kind 'additive' (breeding values) in the file");
  // Ties keep the order of the file (animal number).
  std::stable_sort(values.ranked.begin(), values.ranked.end(),
                   [](const SolutionRow& a, const SolutionRow& b) { return a.mean > b.mean; });
  return values;
}

std::string BreedingValuesHtml(const BreedingValues& values, std::size_t shown) {
  if (values.source.empty()) return "";
  const std::vector<SolutionRow>& ranked = values.ranked;
  const std::size_t n = ranked.size();
  std::vector<double> reliabilities;
  std::size_t zero = 0;
  for (const SolutionRow& r : ranked) {
    if (!std::isfinite(r.reliability)) continue;
    reliabilities.push_back(r.reliability);
    zero += r.reliability == 0.0;
  }
  double meanReliability = 0.0;
  for (double v : reliabilities) meanReliability += v;
  meanReliability /= double(std::max<std::size_t>(1, reliabilities.size()));

  std::string from = EscapeHtml(values.source);
  if (values.chains.size() > 1) {
    from = "the " + std::to_string(values.chains.size()) + " chains of the run, pooled (";
    for (std::size_t k = 0; k < values.chains.size(); ++k) from += (k ? ", " : "") + EscapeHtml(values.chains[k]);
    from += "; mean and SD over all their samples, reliability from the pooled PEV)";
  }
  std::string html = "<h2>Breeding values</h2>\n<p class='sub'>" + std::to_string(n) + " animals from " + from +
                     ", ranked by the posterior mean of the additive genetic effect "
                     "(breeding value). Reliability = max(0, 1 &minus; PEV/VA): 0 for an animal whose own and "
                     "relatives' records say little about it. Mean reliability " +
                     FormatOrNa("%.3f", reliabilities.empty() ? NAN : meanReliability) + "; " + std::to_string(zero) +
                     " animals at 0.</p>\n<div class='rankings'>";
  const std::size_t top = std::min(shown, n);
  html += RankingTable(values, 0, top, "Top " + std::to_string(top));
  if (n > top)
    html += RankingTable(values, std::max(top, n - shown), n, "Bottom " + std::to_string(n - std::max(top, n - shown)));
  html += "</div>\n<div class='plots'>" +
          HistogramSvg(reliabilities, 0.0, 1.0, 20, "Reliabilities of the breeding values", "reliability", "animals") +
          "</div>\n";
  return html;
}

}  // namespace summary
