#include "sampler/solution_moments.h"

SolutionMoments MakeSolutionMoments(std::int32_t neq) {
  SolutionMoments m;
  m.mean.assign(std::size_t(neq > 0 ? neq : 0) + 1, 0.0);
  m.m2.assign(m.mean.size(), 0.0);
  return m;
}

void AddSample(SolutionMoments& m, const std::vector<double>& b) {
  ++m.count;
  const double weight = 1.0 / double(m.count);
  const std::size_t n = m.mean.size();
  for (std::size_t i = 1; i < n; ++i) {
    const double delta = b[i] - m.mean[i];
    m.mean[i] += delta * weight;
    m.m2[i] += delta * (b[i] - m.mean[i]);
  }
}
