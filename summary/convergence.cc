#include "convergence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effective_sample_size.h"
#include "not_available.h"
#include "quantiles.h"
#include "rank_normal.h"
#include "rhat.h"
#include "split_chains.h"

namespace summary {

ConvergenceFigures ConvergenceFiguresOf(const Chains& allChains) {
  ConvergenceFigures f{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  if (allChains.empty()) return f;
  std::size_t n = allChains.front().size();
  for (const auto& chain : allChains) n = std::min(n, chain.size());
  Chains chains;
  for (const auto& chain : allChains) chains.emplace_back(chain.begin(), chain.begin() + n);

  // Quantiles of all draws, before the split leaves out the middle draw of
  // an odd chain.
  std::vector<double> sorted;
  for (const auto& chain : chains) sorted.insert(sorted.end(), chain.begin(), chain.end());
  std::sort(sorted.begin(), sorted.end());

  const Chains split = SplitChains(chains);
  const Chains ranked = RankNormalise(split);
  if (n >= kMinDrawsForEss) {
    f.essBulk = EffectiveSampleSize(ranked);
    f.essMean = EffectiveSampleSize(split);
    const double lower = EffectiveSampleSize(SplitChains(IndicatorAtMost(chains, SortedQuantile(sorted, 0.05))));
    const double upper = EffectiveSampleSize(SplitChains(IndicatorAtMost(chains, SortedQuantile(sorted, 0.95))));
    f.essTail = std::isnan(lower) || std::isnan(upper) ? kNaN : std::min(lower, upper);
  }
  if (n >= kMinDrawsForRhat) {
    f.bulkRhat = BasicRhat(ranked);
    f.foldedRhat = BasicRhat(RankNormalise(SplitChains(FoldAbout(chains, SortedQuantile(sorted, 0.5)))));
    if (!std::isnan(f.bulkRhat) && !std::isnan(f.foldedRhat)) f.rhat = std::max(f.bulkRhat, f.foldedRhat);
  }
  return f;
}

}  // namespace summary
