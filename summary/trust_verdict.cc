#include "trust_verdict.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "number_text.h"

namespace summary {

TrustVerdict JudgeTrust(const SummaryReport& report) {
  TrustVerdict verdict;
  double lowestEss = std::numeric_limits<double>::infinity();
  bool anyEss = false, anyRhat = false, anyGeweke = false;
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    const ParameterSummary& r = report.rows[i];
    Concern concern{r.name, report.draws.parameters[i].plotted, {}};
    for (const auto& [label, ess] : {std::pair{"ESS bulk", r.essBulk}, std::pair{"ESS tail", r.essTail}}) {
      if (!(ess < kTrustedEss)) continue;  // NA is not a concern of its own: a note says why
      concern.reasons.push_back(std::string(label) + " " + FormatOrNa("%.0f", ess) + " (below 400)");
      lowestEss = std::min(lowestEss, ess);
      anyEss = true;
    }
    if (r.rhat > kTrustedRhat) {
      concern.reasons.push_back("R-hat " + FormatOrNa("%.3f", r.rhat) + " (above 1.01)");
      anyRhat = true;
    }
    if (std::abs(r.gewekeZ) > kTrustedGewekeZ) {
      concern.reasons.push_back("Geweke z " + FormatOrNa("%.2f", r.gewekeZ) + " in chain " +
                                std::to_string(r.gewekeChain) + " (|z| above 2)");
      anyGeweke = true;
    }
    if (!concern.reasons.empty()) verdict.concerns.push_back(std::move(concern));
  }
  if (anyEss) {
    const double factor = std::ceil(kTrustedEss / std::max(lowestEss, 1.0));
    verdict.advice.push_back(
        "ESS below 400: the draws are too few or too autocorrelated for stable figures. The ESS grows about in "
        "proportion to the number of saved samples: run a chain about " +
        FormatOrNa("%.0f", factor) +
        " times as long (chain length, keeping the lag), or run more chains (repgibbs --chains N, or "
        "--stream N of the long-period generator for jobs on a cluster; separate seeds of the default generator "
        "can share random numbers) and summarise them together (their ESS add up).");
  }
  if (anyRhat) {
    verdict.advice.push_back(
        "R-hat above 1.01: the chains, or the first and second halves of a chain, do not yet agree. Run a longer "
        "chain, and run 4 or more chains (repgibbs --chains 4: over-dispersed starts on random numbers that never "
        "overlap) to see that they settle on the same distribution.");
  }
  if (anyGeweke) {
    verdict.advice.push_back(
        "|Geweke z| above 2: the start of a chain differs from its end, usually because the burn-in was too "
        "short. Drop more samples here (--drop N) or rerun with a longer burn-in.");
  }
  return verdict;
}

}  // namespace summary
