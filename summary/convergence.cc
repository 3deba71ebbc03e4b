#include "convergence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "effective_sample_size.h"
#include "quantiles.h"
#include "rank_normal.h"
#include "rhat.h"
#include "split_chains.h"

namespace summary {

ConvergenceFigures ConvergenceFiguresOf(const Chains& all_chains) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  ConvergenceFigures f{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  if (all_chains.empty()) return f;
  std::size_t n = all_chains.front().size();
  for (const auto& chain : all_chains) n = std::min(n, chain.size());
  Chains chains;
  for (const auto& chain : all_chains) chains.emplace_back(chain.begin(), chain.begin() + n);

  // Quantiles of all draws, before the split leaves out the middle draw of
  // an odd chain.
  std::vector<double> sorted;
  for (const auto& chain : chains) sorted.insert(sorted.end(), chain.begin(), chain.end());
  std::sort(sorted.begin(), sorted.end());

  const Chains split = SplitChains(chains);
  const Chains ranked = RankNormalise(split);
  if (n >= kMinDrawsForEss) {
    f.ess_bulk = EffectiveSampleSize(ranked);
    f.ess_mean = EffectiveSampleSize(split);
    const double lower = EffectiveSampleSize(SplitChains(IndicatorAtMost(chains, SortedQuantile(sorted, 0.05))));
    const double upper = EffectiveSampleSize(SplitChains(IndicatorAtMost(chains, SortedQuantile(sorted, 0.95))));
    f.ess_tail = std::isnan(lower) || std::isnan(upper) ? kNaN : std::min(lower, upper);
  }
  if (n >= kMinDrawsForRhat) {
    f.bulk_rhat = BasicRhat(ranked);
    f.folded_rhat = BasicRhat(RankNormalise(SplitChains(FoldAbout(chains, SortedQuantile(sorted, 0.5)))));
    if (!std::isnan(f.bulk_rhat) && !std::isnan(f.folded_rhat)) f.rhat = std::max(f.bulk_rhat, f.folded_rhat);
  }
  return f;
}

}  // namespace summary
