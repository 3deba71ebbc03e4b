/*
 * Builds chain views for the convergence statistics: prefixes of stored chains, halves for split
 * statistics, and 0/1 indicator chains written into a working buffer.
 */
#include "split_chains.h"

#include <algorithm>

namespace summary {

// Shorter chains are taken whole when n exceeds their length.
ChainViews FirstDraws(const Chains& chains, std::size_t n) {
  ChainViews views;
  for (const auto& chain : chains) views.emplace_back(chain.data(), std::min(n, chain.size()));
  return views;
}

ChainViews SplitChains(std::span<const ChainView> chains) {
  if (chains.empty()) return {};
  std::size_t n = chains.front().size();
  // Chains are cut to the shortest; with odd n the middle draw is dropped, e.g. n = 7 gives halves
  // [0, 3) and [4, 7).
  for (const ChainView& chain : chains) n = std::min(n, chain.size());
  const std::size_t half = n / 2;
  ChainViews split;
  split.reserve(2 * chains.size());
  for (const ChainView& chain : chains) {
    split.push_back(chain.first(half));
    split.push_back(chain.subspan(n - half, half));
  }
  return split;
}

ChainViews IndicatorAtMost(std::span<const ChainView> chains, double q, WorkingBuffer& buffer) {
  std::size_t all = 0;
  for (const ChainView& chain : chains) all += chain.size();
  double* const values = buffer.Take<double>(all);
  ChainViews indicator;
  std::size_t at = 0;
  for (const ChainView& chain : chains) {
    // 1 for a draw at most q, else 0; a NaN draw compares false and gives 0.
    for (std::size_t i = 0; i < chain.size(); ++i) values[at + i] = chain[i] <= q ? 1.0 : 0.0;
    indicator.emplace_back(values + at, chain.size());
    at += chain.size();
  }
  return indicator;
}

}  // namespace summary
