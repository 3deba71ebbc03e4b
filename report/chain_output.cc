/*
 * Chooses between the multi-trait and single-trait writers for each output, treating
 * TraitsOf(state.covariances) above zero as the multi-trait case. Most functions here only
 * dispatch; the solutions table first derives a mean VA for each trait.
 */
#include "report/chain_output.h"

#include <vector>

#include "report/console_report.h"
#include "report/results_file.h"
#include "report/solutions_file.h"
#include "report/trait_results.h"

std::string ChainCycleLine(const ChainState& state) {
  if (TraitsOf(state.covariances) > 0) return TraitCycleLine(state.cycle, state.covariances);
  return CycleLine(state.cycle, state.vc);
}

std::string ChainResultsRow(std::int64_t sample, const ChainState& state) {
  if (TraitsOf(state.covariances) > 0) return TraitResultsRow(sample, state.covariances, state.report);
  return ResultsRow(sample, state.vc, state.report);
}

std::string ChainSolutionsTable(const EquationLayout& layout, const ChainState& state, std::int32_t nsaved) {
  const int traits = TraitsOf(state.covariances);
  if (traits == 0) return SolutionsTable(layout, state.moments, state.sums.sumVA / nsaved);
  std::vector<double> meanVA;
  // Each trait's mean VA is its diagonal of the summed genetic covariance divided by the saved
  // cycles, so a sum of 240 over 120 saved cycles gives 2.
  for (int t = 0; t < traits; ++t) meanVA.push_back(state.covarianceSums.g0(t, t) / nsaved);
  return TraitSolutionsTable(layout, state.moments, traits, meanVA);
}

void WriteChainSummary(std::ostream& out, const ChainState& state, const DerivedCounts& counts, std::int32_t lag,
                       const std::vector<std::int32_t>& randomEffects) {
  if (TraitsOf(state.covariances) > 0) {
    WriteTraitSummary(out, state.covarianceSums, counts, lag);
  } else {
    WriteSummary(out, state.sums, counts, lag, randomEffects);
  }
}
