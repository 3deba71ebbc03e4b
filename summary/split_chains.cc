#include "split_chains.h"

#include <algorithm>
#include <cmath>

namespace summary {

Chains SplitChains(const Chains& chains) {
  if (chains.empty()) return {};
  std::size_t n = chains.front().size();
  for (const auto& chain : chains) n = std::min(n, chain.size());
  const std::size_t half = n / 2;
  Chains split;
  split.reserve(2 * chains.size());
  for (const auto& chain : chains) {
    split.emplace_back(chain.begin(), chain.begin() + half);
    split.emplace_back(chain.begin() + (n - half), chain.begin() + n);
  }
  return split;
}

Chains FoldAbout(const Chains& chains, double median) {
  Chains folded = chains;
  for (auto& chain : folded)
    for (double& v : chain) v = std::abs(v - median);
  return folded;
}

Chains IndicatorAtMost(const Chains& chains, double q) {
  Chains indicator = chains;
  for (auto& chain : indicator)
    for (double& v : chain) v = v <= q ? 1.0 : 0.0;
  return indicator;
}

}  // namespace summary
