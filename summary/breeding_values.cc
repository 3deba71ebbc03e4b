/*
 * Reads the pooled Solutions files of every chain, keeps only the additive rows, and ranks them
 * once per trait by posterior mean. BreedingValuesHtml then writes each trait's part through
 * TraitHtml: a paragraph with the mean reliability and the count at zero, a top table, a bottom
 * table and a histogram of the reliabilities. ReadBreedingValues must have filled `rankings`,
 * because the HTML side reads animals only through those index lists, one list per trait.
 */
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

// Trait t's ranking, rows from..to.
std::string RankingTable(const BreedingValues& values, std::size_t t, std::size_t from, std::size_t to,
                         const std::string& caption) {
  const std::vector<std::size_t>& ranking = values.rankings[t];
  // The animal-identifier column appears only when identifiers were given at all.
  const bool ids = !values.animalIds.empty();
  std::string html = "<table class='ranking'><caption>" + caption + "</caption><tr><th>rank</th><th>animal</th>" +
                     (ids ? "<th>number</th>" : "") + "<th>breeding value</th><th>SD</th><th>reliability</th></tr>";
  for (std::size_t i = from; i < to; ++i) {
    const SolutionRow& r = values.animals[ranking[i]];
    const SolutionEstimate e = EstimateOf(r, int(t));
    // Program numbers are 1-based, so animal k's identifier is animalIds[k - 1]; a number outside
    // 1..size shows "?".
    const bool known = ids && r.animal >= 1 && std::size_t(r.animal) <= values.animalIds.size();
    html += "<tr><td>" + std::to_string(i + 1) + "</td><td>" +
            (ids ? EscapeHtml(known ? values.animalIds[std::size_t(r.animal - 1)] : "?") + "</td><td>" : "") +
            std::to_string(r.animal) + "</td><td>" + Significant(e.mean, 4) + "</td><td>" + Significant(e.sd, 4) +
            "</td><td>" + FormatOrNa("%.3f", e.reliability) + "</td></tr>";
  }
  return html + "</table>";
}

// One trait's part of the section: what is ranked, the tables and the
// histogram; `trait` is "" for a single-trait run, else " of trait t".
std::string TraitHtml(const BreedingValues& values, std::size_t t, const std::string& trait, const std::string& from,
                      std::size_t shown) {
  const std::size_t n = values.animals.size();
  std::vector<double> reliabilities;
  std::size_t zero = 0;
  for (const SolutionRow& r : values.animals) {
    const double reliability = EstimateOf(r, int(t)).reliability;
    // Non-finite reliabilities are left out of the mean, the zero count and the histogram, so
    // fewer animals may be counted here than are ranked.
    if (!std::isfinite(reliability)) continue;
    reliabilities.push_back(reliability);
    zero += reliability == 0.0;
  }
  double meanReliability = 0.0;
  for (double v : reliabilities) meanReliability += v;
  // The max with 1 only avoids a division by zero; when no reliability is finite, NAN is passed
  // below so the text shows NA.
  meanReliability /= double(std::max<std::size_t>(1, reliabilities.size()));

  std::string va = "VA";
  // For a multi-trait run the trait is numbered from 1, e.g. t = 1 gives "VA_2".
  if (!trait.empty()) va.append("_").append(std::to_string(t + 1));
  std::string html = "<p class='sub'>" + std::to_string(n) + " animals from " + from +
                     ", ranked by the posterior mean of the additive genetic effect" + trait +
                     " (breeding value). Reliability = max(0, 1 &minus; PEV/" + va +
                     "): 0 for an animal whose own and "
                     "relatives' records say little about it. Mean reliability " +
                     FormatOrNa("%.3f", reliabilities.empty() ? NAN : meanReliability) + "; " + std::to_string(zero) +
                     " animals at 0.</p>\n<div class='rankings'>";
  const std::size_t top = std::min(shown, n);
  html += RankingTable(values, t, 0, top, "Top " + std::to_string(top) + trait);
  // The bottom table starts no earlier than the top one ends, so no animal is listed twice: n =
  // 25, shown = 10 gives rows 15..24; n = 14 gives rows 10..13 (4 animals); n <= shown gives no
  // bottom table.
  if (n > top)
    html += RankingTable(values, t, std::max(top, n - shown), n,
                         "Bottom " + std::to_string(n - std::max(top, n - shown)) + trait);
  html += "</div>\n<div class='plots'>" +
          HistogramSvg(reliabilities, 0.0, 1.0, 20, "Reliabilities of the breeding values" + trait, "reliability",
                       "animals") +
          "</div>\n";
  return html;
}

}  // namespace

BreedingValues ReadBreedingValues(const std::string& path) {
  const std::vector<ChainSolutions> chains = ReadChainSolutions(path);
  // The last brace is animalIds, which this reader leaves empty.
  BreedingValues values{path, {}, {}, {}, {}};
  for (const ChainSolutions& chain : chains) values.chains.push_back(chain.path);
  for (SolutionRow& row : PoolSolutions(chains))
    if (row.kind == "additive") values.animals.push_back(std::move(row));
  if (values.animals.empty()) throw UserError(path + ": no row of kind 'additive' (breeding values) in the file");
  // The trait count is taken from the first additive row, at least 1.
  const int traits = std::max(values.animals.front().traits, 1);
  for (int t = 0; t < traits; ++t) {
    std::vector<std::size_t> ranking(values.animals.size());
    for (std::size_t i = 0; i < ranking.size(); ++i) ranking[i] = i;
    // Ties keep the order of the file (animal number).
    std::stable_sort(ranking.begin(), ranking.end(), [&](std::size_t a, std::size_t b) {
      return EstimateOf(values.animals[a], t).mean > EstimateOf(values.animals[b], t).mean;
    });
    values.rankings.push_back(std::move(ranking));
  }
  return values;
}

std::string BreedingValuesHtml(const BreedingValues& values, std::size_t shown) {
  // No Solutions file given means no section at all.
  if (values.source.empty()) return "";
  std::string from = EscapeHtml(values.source);
  // With several chains, the source text lists every pooled file instead of the one path.
  if (values.chains.size() > 1) {
    from = "the " + std::to_string(values.chains.size()) + " chains of the run, pooled (";
    for (std::size_t k = 0; k < values.chains.size(); ++k) from += (k ? ", " : "") + EscapeHtml(values.chains[k]);
    from += "; mean and SD over all their samples, reliability from the pooled PEV)";
  }
  std::string html = "<h2>Breeding values</h2>\n";
  // A single ranking gets no trait headings, and the empty `trait` keeps "VA" unnumbered.
  if (values.rankings.size() == 1) return html + TraitHtml(values, 0, "", from, shown);
  for (std::size_t t = 0; t < values.rankings.size(); ++t) {
    const std::string trait = " of trait " + std::to_string(t + 1);
    html += "<h3>Trait " + std::to_string(t + 1) + "</h3>\n" + TraitHtml(values, t, trait, from, shown);
  }
  return html;
}

}  // namespace summary
