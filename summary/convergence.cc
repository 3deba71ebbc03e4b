#include "convergence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effective_sample_size.h"
#include "not_available.h"
#include "quantiles.h"
#include "rank_normal.h"
#include "rhat.h"
#include "sort_draws.h"
#include "split_chains.h"

namespace summary {

DrawQuantiles QuantilesForConvergence(const std::vector<double>& sorted) {
  return {SortedQuantile(sorted, 0.05), SortedQuantile(sorted, 0.5), SortedQuantile(sorted, 0.95)};
}

ConvergenceFigures ConvergenceFiguresOf(const Chains& allChains, const DrawQuantiles* quantiles) {
  ConvergenceFigures f{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  if (allChains.empty()) return f;
  std::size_t n = allChains.front().size();
  bool equalLengths = true;
  for (const auto& chain : allChains) n = std::min(n, chain.size());
  for (const auto& chain : allChains) equalLengths = equalLengths && chain.size() == n;
  // The chains themselves when they are of one length (a long run's draws
  // are not copied); else their first n draws.
  Chains cut;
  if (!equalLengths)
    for (const auto& chain : allChains) cut.emplace_back(chain.begin(), chain.begin() + n);
  const Chains& chains = equalLengths ? allChains : cut;

  // Quantiles of all draws, before the split leaves out the middle draw of
  // an odd chain.
  DrawQuantiles q{};
  if (!equalLengths || quantiles == nullptr) {
    std::vector<double> sorted;
    for (const auto& chain : chains) sorted.insert(sorted.end(), chain.begin(), chain.end());
    SortDraws(sorted);
    q = QuantilesForConvergence(sorted);
  } else {
    q = *quantiles;
  }

  // Folding and the indicators act draw by draw, so they are applied to the
  // split chains rather than split after. Each transformed copy is let go
  // as soon as its figures are taken.
  const Chains split = SplitChains(chains);
  {
    const Chains ranked = RankNormalise(split);
    if (n >= kMinDrawsForEss) f.essBulk = EffectiveSampleSize(ranked);
    if (n >= kMinDrawsForRhat) f.bulkRhat = BasicRhat(ranked);
  }
  if (n >= kMinDrawsForEss) {
    f.essMean = EffectiveSampleSize(split);
    const double lower = EffectiveSampleSize(IndicatorAtMost(split, q.p05));
    const double upper = EffectiveSampleSize(IndicatorAtMost(split, q.p95));
    f.essTail = std::isnan(lower) || std::isnan(upper) ? kNaN : std::min(lower, upper);
  }
  if (n >= kMinDrawsForRhat) {
    f.foldedRhat = BasicRhat(RankNormalise(FoldAbout(split, q.median)));
    if (!std::isnan(f.bulkRhat) && !std::isnan(f.foldedRhat)) f.rhat = std::max(f.bulkRhat, f.foldedRhat);
  }
  return f;
}

}  // namespace summary
