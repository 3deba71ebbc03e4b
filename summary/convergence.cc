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

DrawQuantiles QuantilesForConvergence(std::span<const double> sorted) {
  return {SortedQuantile(sorted, 0.05), SortedQuantile(sorted, 0.5), SortedQuantile(sorted, 0.95)};
}

ConvergenceFigures ConvergenceFiguresOf(const Chains& allChains) {
  if (allChains.empty()) return {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  std::size_t n = allChains.front().size();
  for (const auto& chain : allChains) n = std::min(n, chain.size());
  const ChainViews chains = FirstDraws(allChains, n);
  // Quantiles of all draws, before the split leaves out the middle draw of
  // an odd chain.
  WorkingBuffer buffer;
  double* const sorted = buffer.Take<double>(n * chains.size());
  for (std::size_t c = 0; c < chains.size(); ++c) std::copy(chains[c].begin(), chains[c].end(), sorted + c * n);
  const std::span<double> all(sorted, n * chains.size());
  SortDraws(all);
  return ConvergenceFiguresOf(chains, QuantilesForConvergence(all), buffer);
}

ConvergenceFigures ConvergenceFiguresOf(std::span<const ChainView> chains, const DrawQuantiles& q,
                                        WorkingBuffer& buffer) {
  ConvergenceFigures f{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  if (chains.empty()) return f;
  const std::size_t n = chains.front().size();
  // The halves are views of the chains; each transformed copy (ranks,
  // indicators, folded ranks) takes the buffer in turn, once the figures of
  // the one before are taken.
  const ChainViews split = SplitChains(chains);
  {
    const ChainViews ranked = RankNormalise(split, buffer);
    if (n >= kMinDrawsForEss) f.essBulk = EffectiveSampleSize(ranked);
    if (n >= kMinDrawsForRhat) f.bulkRhat = BasicRhat(ranked);
  }
  if (n >= kMinDrawsForEss) {
    f.essMean = EffectiveSampleSize(split);
    const double lower = EffectiveSampleSize(IndicatorAtMost(split, q.p05, buffer));
    const double upper = EffectiveSampleSize(IndicatorAtMost(split, q.p95, buffer));
    f.essTail = std::isnan(lower) || std::isnan(upper) ? kNaN : std::min(lower, upper);
  }
  if (n >= kMinDrawsForRhat) {
    f.foldedRhat = BasicRhat(RankNormalise(split, buffer, q.median));
    if (!std::isnan(f.bulkRhat) && !std::isnan(f.foldedRhat)) f.rhat = std::max(f.bulkRhat, f.foldedRhat);
  }
  return f;
}

}  // namespace summary
