#pragma once
// The posterior moments of every equation position over a chain's saved
// cycles, from which "Solutions.txt" is written. They never influence the
// chain.
#include <cstdint>
#include <vector>

#include "model/equation_layout.h"

// Running mean and sum of squared deviations of each position (Welford's
// algorithm, stable for long chains).
struct SolutionMoments {
  std::int64_t count = 0;
  std::vector<double> mean;  // 1 .. neq
  std::vector<double> m2;    // 1 .. neq
};

SolutionMoments MakeSolutionMoments(std::int32_t neq);

// Adds one saved sample b(1 .. neq); O(neq), no allocation.
void AddSample(SolutionMoments& moments, const std::vector<double>& b);

// Adds one saved sample as reported: its fixed positions as the effect-coded
// parameters of `report` (sampler/report_vector.h), the others from b. With
// effect coding these are b itself.
void AddReportedSample(SolutionMoments& moments, const EquationLayout& layout, const std::vector<double>& b,
                       const std::vector<double>& report);
