/*
 * Decides which report rows are not yet to be trusted and puts the reasons and advice into words.
 * JudgeTrust first turns every finite per-chain Geweke z into a two-sided test and keeps those
 * that survive Holm's correction. It then walks the rows once and, for each, records its reasons
 * (low bulk or tail ESS, high R-hat, a surviving z). It gathers the Evidence that Advice later
 * cites, and either files a Concern for the row or folds a fixed-effect level into its effect's
 * EffectTally. Concerns end up in the order of their first row; advice is built only when some
 * concern exists, while the publish text depends only on the run's method.
 */
#include "trust_verdict.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "number_text.h"
#include "rank_normal.h"

namespace summary {
namespace {

std::string Whole(double v) { return FormatOrNa("%.0f", v); }
std::string Rhat(double v) { return FormatOrNa("%.3f", v); }

// `row` indexes `report.rows`. p = erfc(|z|/√2), so z = 2 gives p ≈ 0.0455.
struct GewekeTest {
  std::size_t row, chain;  // chain 1-based
  double z, p;             // two-sided p-value of z under N(0, 1)
};

// Holm's step-down procedure: the k-th smallest of m p-values (k from 0) is
// significant when it and every smaller one are at most alpha / (m - k). It
// holds the family-wise error rate at alpha whatever the dependence between
// the tests (the z of VA, VP and h2 of one chain are far from independent).
std::vector<GewekeTest> HolmSurvivors(std::vector<GewekeTest> tests) {
  // The stable sort keeps row and chain order among equal p. The first survivor overall, and per
  // row, is therefore fixed.
  std::stable_sort(tests.begin(), tests.end(), [](const auto& a, const auto& b) { return a.p < b.p; });
  const std::size_t m = tests.size();
  std::size_t k = 0;
  while (k < m && tests[k].p <= kGewekeFamilyLevel / double(m - k)) ++k;
  tests.resize(k);
  return tests;
}

std::vector<GewekeTest> GewekeTests(const SummaryReport& report) {
  std::vector<GewekeTest> tests;
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    const std::vector<double>& z = report.rows[i].gewekeByChain;
    for (std::size_t c = 0; c < z.size(); ++c)
      if (std::isfinite(z[c])) tests.push_back({i, c + 1, z[c], std::erfc(std::abs(z[c]) / std::numbers::sqrt2)});
  }
  return tests;
}

// The lowest ESS of a row below the threshold (bulk or tail), if any.
struct LowEss {
  // Infinity means no ESS fell below the threshold, so callers test it with isfinite.
  double value = std::numeric_limits<double>::infinity();
  std::string kind;  // "bulk" or "tail"
};
LowEss LowestEss(const ParameterSummary& r) {
  LowEss low;
  for (const auto& [kind, ess] : {std::pair{"bulk", r.essBulk}, std::pair{"tail", r.essTail}})
    if (ess < kTrustedEss && ess < low.value) low = {ess, kind};  // NA is no concern of its own: a note says why
  return low;
}

// One line for all the levels of a fixed effect.
struct EffectTally {
  // `levels` counts every level of the effect, `doubtful` those with any reason. The lowest and
  // worst figures come from doubtful levels only.
  std::size_t levels = 0, doubtful = 0, geweke = 0;
  std::size_t firstRow = 0;
  LowEss lowest;
  std::string lowestLevel, firstGewekeLevel;
  std::string column;  // the breeder's name of the effect, when known
  double worstRhat = 0.0;
  std::string worstRhatLevel;
};

// The concern is never marked plotted. The count of doubtful levels always leads, and the ESS,
// R-hat and Geweke lines follow only when they apply.
Concern EffectConcern(std::int64_t effect, const EffectTally& t) {
  Concern c{"effect " + std::to_string(effect) + (t.column.empty() ? "" : " " + t.column) + " (" +
                std::to_string(t.levels) + " levels)",
            false,
            {}};
  c.reasons.push_back(std::to_string(t.doubtful) + " of " + std::to_string(t.levels) + " levels not yet trustworthy");
  if (std::isfinite(t.lowest.value))
    c.reasons.push_back("lowest ESS " + t.lowest.kind + " " + Whole(t.lowest.value) + " (" + t.lowestLevel + ")");
  if (t.worstRhat > kTrustedRhat)
    c.reasons.push_back("highest R-hat " + Rhat(t.worstRhat) + " (" + t.worstRhatLevel + ")");
  if (t.geweke > 0)
    c.reasons.push_back("Geweke z significant for " + std::to_string(t.geweke) +
                        (t.geweke == 1 ? " level (" : " levels (first ") + t.firstGewekeLevel + ")");
  return c;
}

// The figures behind the advice.
struct Evidence {
  LowEss lowest;
  std::string lowestParameter;
  double worstRhat = 0.0;
  std::string worstRhatParameter;
  bool slowVariances = false;  // VA, VPe or a ratio of them below the thresholds
  // They stay at the threshold when the report has no VA or VPe row.
  double essVA = kTrustedEss, essVPe = kTrustedEss;
  // Points into the survivors vector of JudgeTrust and is valid only during that call.
  const GewekeTest* geweke = nullptr;  // the most significant surviving z
};

std::vector<std::string> Advice(const SummaryReport& report, const Evidence& e, std::size_t gewekeTests) {
  std::vector<std::string> advice;
  const bool lowEss = std::isfinite(e.lowest.value), rhatHigh = e.worstRhat > kTrustedRhat;
  const std::size_t chains = report.draws.sources.size();
  const std::size_t draws = ShortestChain(report.draws);
  if (e.slowVariances && report.method.sampler != "joint-expanded") {
    advice.push_back(
        "Sample VA and VPe together: repgibbs --sampler joint-expanded. They mix slowly here (ESS bulk of VA " +
        Whole(e.essVA) + ", of VPe " + Whole(e.essVPe) + ", from " + std::to_string(chains * draws) +
        " draws); drawing each animal's additive and permanent effects together and rescaling them gave 2.0 to "
        "2.9 times the effective samples per second of VA and VPe on the benchmark models (docs/repgibbs.md: Faster "
        "mixing of VA and VPe).");
  }
  if ((lowEss || rhatHigh) && chains < 4) {
    advice.push_back(
        "Run 4 chains: repgibbs --chains 4 (this summary has " + std::to_string(chains) +
        (chains == 1 ? " chain" : " chains") +
        "). Chains of one run share the model and add up their ESS: at 6 000 animals 4 chains gave 3.8 times the "
        "ESS of VA of one chain in 1.5 times its wall time (docs/performance.md: Several chains at once), and R-hat "
        "compares "
        "them. Jobs on a cluster: one chain each with --generator xoshiro256 and a --stream of its own "
        "(separate seeds of the default generator can share random numbers).");
  }
  if (lowEss || rhatHigh) {
    // Rounded up: to a tenth below 2, to a whole number above.
    const double needed = lowEss ? kTrustedEss / std::max(e.lowest.value, 1.0) : 2.0;
    const double factor = needed < 2.0 ? std::ceil(needed * 10.0) / 10.0 : std::ceil(needed);
    std::string text = "Run each chain about " + FormatOrNa(needed < 2.0 ? "%.1f" : "%.0f", factor) +
                       " times as long (chain length, keeping the lag): the ESS grows about in proportion to the "
                       "saved samples";
    if (lowEss)
      text += ", and the lowest here is " + Whole(e.lowest.value) + " (ESS " + e.lowest.kind + " of " +
              e.lowestParameter + "; 400 wanted)";
    if (rhatHigh)
      text += (lowEss ? "; " : ", and ") + std::string("chains that do not yet agree (R-hat ") + Rhat(e.worstRhat) +
              " of " + e.worstRhatParameter + ") need the length too";
    advice.push_back(text + ".");
  }
  if (e.geweke != nullptr) {
    // One tenth of the shortest chain, at least 1, is added to the current drop. Drop 1000 with
    // 5000 draws gives 1500.
    const std::size_t drop = report.draws.selection.drop + std::max<std::size_t>(1, draws / 10);
    advice.push_back("Drop the start: repgibbs-summary --drop " + std::to_string(drop) +
                     " (about the first 10 % of each chain more), or run again with a longer burn-in: the start of "
                     "chain " +
                     std::to_string(e.geweke->chain) + " differs from its end for " + report.rows[e.geweke->row].name +
                     " (Geweke z " + FormatOrNa("%.2f", e.geweke->z) + ", significant after Holm's correction for " +
                     std::to_string(gewekeTests) + " tests).");
  }
  return advice;
}

std::string PublishAdvice(const SummaryReport& report) {
  // Empty unless the deviates were approximate, and then nothing is printed for it.
  if (report.method.deviates != "approximate") return "";
  return "For results to publish, run repgibbs --recommended: exact normal deviates (--deviates exact), the "
         "joint-expanded sampler, the long-period generator and a chain per core, at most 4. The default normal "
         "deviates come from an approximation whose variance is about 9e-5 too large, and where VA is weakly "
         "identified long chains were seen to settle some 6 % above the value other methods agree on "
         "(docs/repgibbs.md: Exact normal deviates).";
}

}  // namespace

std::string GewekeRuleText(std::size_t tests) {
  std::string text =
      "Geweke z: the chain with the largest |z| is shown; it is flagged only when it stays significant after "
      "Holm's correction for all the z tested (parameters x chains) at 5 % together";
  if (tests == 0) return text + ".";
  // Holm's first step tests alpha/m, two-sided. For 80 tests this is the quantile at 1 −
  // 0.0003125, about 3.42.
  const double first = NormalQuantile(1.0 - kGewekeFamilyLevel / (2.0 * double(tests)));
  return text + ": " + std::to_string(tests) + " here, so the most extreme needs |z| above " +
         FormatOrNa("%.2f", first) + ".";
}

TrustVerdict JudgeTrust(const SummaryReport& report) {
  TrustVerdict verdict;
  const std::size_t rows = report.rows.size();
  // Every row gets an entry, empty or false while it raises no doubt.
  verdict.rowReasons.resize(rows);
  verdict.gewekeFlagged.assign(rows, false);

  const std::vector<GewekeTest> tests = GewekeTests(report);
  // Counts all the z tested, not the survivors, since that is the m of the correction.
  verdict.gewekeTests = tests.size();
  const std::vector<GewekeTest> survivors = HolmSurvivors(tests);
  // Per row, the surviving z of the smallest p (the survivors are sorted by p).
  std::vector<const GewekeTest*> rowGeweke(rows, nullptr);
  // The survivors are sorted by p, so each row keeps its smallest surviving p.
  for (const GewekeTest& t : survivors)
    if (rowGeweke[t.row] == nullptr) rowGeweke[t.row] = &t;

  Evidence evidence;
  if (!survivors.empty()) evidence.geweke = &survivors.front();
  std::map<std::int64_t, EffectTally> effects;
  // Each concern is paired with its first row for the sort below.
  std::vector<std::pair<std::size_t, Concern>> concerns;  // first row, concern
  for (std::size_t i = 0; i < rows; ++i) {
    const ParameterSummary& r = report.rows[i];
    const ParameterDraws& p = report.draws.parameters[i];
    std::vector<std::string>& reasons = verdict.rowReasons[i];
    // An NA ESS compares false and adds no reason here.
    for (const auto& [label, ess] : {std::pair{"ESS bulk", r.essBulk}, std::pair{"ESS tail", r.essTail}})
      if (ess < kTrustedEss) reasons.push_back(std::string(label) + " " + Whole(ess) + " (below 400)");
    if (r.rhat > kTrustedRhat) reasons.push_back("R-hat " + Rhat(r.rhat) + " (above 1.01)");
    if (const GewekeTest* g = rowGeweke[i]) {
      verdict.gewekeFlagged[i] = true;
      reasons.push_back("Geweke z " + FormatOrNa("%.2f", g->z) + " in chain " + std::to_string(g->chain) + " (p " +
                        FormatOrNa("%.2g", g->p) + ", significant after Holm's correction for " +
                        std::to_string(tests.size()) + " tests)");
    }

    const LowEss low = LowestEss(r);
    if (low.value < evidence.lowest.value) evidence.lowest = low, evidence.lowestParameter = r.name;
    if (r.rhat > evidence.worstRhat) evidence.worstRhat = r.rhat, evidence.worstRhatParameter = r.name;
    // Matched by exact row name; the bulk ESS is what the joint-sampler advice quotes.
    if (r.name == "VA") evidence.essVA = r.essBulk;
    if (r.name == "VPe") evidence.essVPe = r.essBulk;
    // What the joint sampler speeds up: VA, VPe and their shares of VP.
    const bool sampledTogether = r.name == "VA" || r.name == "VPe" || r.name == "h2" || r.name == "c2";
    // Any of VA, VPe, h2 or c2 with a low ESS or a high R-hat makes the joint-sampler advice
    // apply.
    if (sampledTogether && (std::isfinite(low.value) || r.rhat > kTrustedRhat)) evidence.slowVariances = true;

    // A positive effect marks a fixed-effect level. It is tallied instead of getting a concern of
    // its own, and counted among the levels even when it raises no doubt.
    if (p.effect > 0) {
      EffectTally& t = effects[p.effect];
      if (t.levels++ == 0) {
        t.firstRow = i;
        // The text before ": " names the effect. Without ": " the whole label is taken.
        if (!p.label.empty()) t.column = p.label.substr(0, p.label.find(": "));
      }
      if (reasons.empty()) continue;
      ++t.doubtful;
      if (low.value < t.lowest.value) t.lowest = low, t.lowestLevel = DisplayName(p);
      if (r.rhat > t.worstRhat) t.worstRhat = r.rhat, t.worstRhatLevel = DisplayName(p);
      // The post-increment test records the name of only the first flagged level.
      if (verdict.gewekeFlagged[i] && t.geweke++ == 0) t.firstGewekeLevel = DisplayName(p);
    } else if (!reasons.empty()) {
      concerns.emplace_back(i, Concern{r.name, p.plotted, reasons});
    }
  }
  // The map yields effects in number order, and only effects with a doubtful level get a concern.
  for (const auto& [effect, tally] : effects)
    if (tally.doubtful > 0) concerns.emplace_back(tally.firstRow, EffectConcern(effect, tally));
  // An effect's concern sits at the row of its first level, among the single-parameter concerns.
  std::stable_sort(concerns.begin(), concerns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [row, concern] : concerns) verdict.concerns.push_back(std::move(concern));

  // Advice is built only when some concern exists.
  if (!verdict.concerns.empty()) verdict.advice = Advice(report, evidence, tests.size());
  verdict.publish = PublishAdvice(report);
  return verdict;
}

}  // namespace summary
