#pragma once
// All the figures reported for one parameter. NaN stands for NA: the reason
// is in the parameter's notes or in the run's notes (too few draws).
#include <cstddef>
#include <string>
#include <vector>

#include "draw_set.h"

namespace summary {

struct ParameterSummary {
  std::string name;
  std::string meaning;
  std::size_t draws = 0;  // pooled over chains
  double mean, sd, median, q025, q975;
  double hpdLower, hpdUpper;  // 95 % highest posterior density interval
  // Effective sample sizes of the bulk, the tails (5 % and 95 % quantiles)
  // and the mean, and the Monte Carlo standard error of the mean, SD/sqrt(essMean).
  double essBulk, essTail, essMean, mcseMean;
  double gewekeZ;                     // the chain with the largest |z|
  std::size_t gewekeChain = 0;        // 1-based; 0 when NA
  std::vector<double> gewekeByChain;  // every chain's z, NaN where NA
  double acLag1, acLag10, acLag50;    // mean over chains of the autocorrelations
  double rhat;                        // larger of the bulk and the folded rank-normalised split-R-hat
  std::vector<std::string> notes;
};

// Autocorrelation at lag k is reported when every chain has >= 2k draws.
constexpr std::size_t kMinDrawsPerLag = 2;
constexpr std::size_t kMinDrawsForSd = 2;

ParameterSummary SummariseParameter(const ParameterDraws& draws);

// Notes that apply to every parameter: statistics left NA because the
// chains are too short, chains of unequal length.
std::vector<std::string> SampleSizeNotes(const DrawSet& draws);

}  // namespace summary
