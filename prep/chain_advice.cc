/*
 * Turns the estimated time and random-number use of a chain for a model shape into report rows and
 * the options to add to the next: line. AdvisedCoding compares the estimated seconds per sweep
 * under effect and under reference coding of the fixed effects. AdviseChain builds on that choice:
 * only when reference coding is advised does it add the two total chain times. Separately, it
 * compares the estimated draws with the classic generator's period. Duration and PerSweep only
 * format seconds for those rows, and each call of either public function estimates the sweep anew.
 */
#include "chain_advice.h"

#include <cstdio>

#include "model/sweep_estimate.h"
#include "sampler/generators/draw_budget.h"

namespace prep {
namespace {

// Effect coding must be estimated more than 3 times slower before reference coding is advised; a
// ratio of exactly 3 keeps effect coding.
constexpr double kAdviseReferenceAbove = 3.0;

// Picks the largest unit that still gives at least 2 of it: 7200 s gives "2.0 hours", 7199 s gives
// "120 minutes", 119 s gives "119 seconds".
std::string Duration(double seconds) {
  char text[64];
  if (seconds >= 2.0 * 86400.0) {
    std::snprintf(text, sizeof text, "%.1f days", seconds / 86400.0);
  } else if (seconds >= 2.0 * 3600.0) {
    std::snprintf(text, sizeof text, "%.1f hours", seconds / 3600.0);
  } else if (seconds >= 120.0) {
    std::snprintf(text, sizeof text, "%.0f minutes", seconds / 60.0);
  } else {
    std::snprintf(text, sizeof text, "%.0f seconds", seconds);
  }
  return text;
}

// Three significant digits, so 0.012345 s prints as "0.0123 s per sweep".
std::string PerSweep(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3g s per sweep", seconds);
  return text;
}

}  // namespace

// For example, 4.0 s per sweep with effect coding against 1.0 s with reference coding gives 4.0 >
// 3.0, so reference coding.
FixedCoding AdvisedCoding(const ModelShape& shape) {
  const SweepEstimate sweep = EstimateSweep(shape);
  return sweep.effectSeconds > kAdviseReferenceAbove * sweep.referenceSeconds ? FixedCoding::kReference
                                                                              : FixedCoding::kEffect;
}

ChainAdvice AdviseChain(const ModelShape& shape, std::int64_t sweeps) {
  ChainAdvice advice;
  const SweepEstimate sweep = EstimateSweep(shape);
  // Both timing rows appear only when reference coding wins; otherwise the report says nothing
  // about coding and no option is added.
  if (AdvisedCoding(shape) == FixedCoding::kReference) {
    const double n = double(sweeps);
    advice.rows.emplace_back("chain time, effect coding (estimated)", "about " + Duration(n * sweep.effectSeconds) +
                                                                          " (" + PerSweep(sweep.effectSeconds) + ")");
    advice.rows.emplace_back("chain time, --fixed-coding reference (estimated)",
                             "about " + Duration(n * sweep.referenceSeconds) + " (" +
                                 PerSweep(sweep.referenceSeconds) +
                                 "; the same model and outputs, the last level of each effect coded 0)");
    // Each option carries its leading space, so options can be appended one after another to a
    // command line.
    advice.options += " --fixed-coding reference";
  }
  const std::int64_t equations = std::int64_t(sweep.equations);
  // The generator check is independent of the coding check, so one advice can add both options.
  if (ExceedsClassicPeriod(sweeps, equations)) {
    advice.rows.emplace_back("random numbers the chain draws (estimated)",
                             std::to_string(EstimatedDraws(sweeps, equations)) + ", more than the " +
                                 std::to_string(kClassicPeriod) +
                                 " of the classic generator before it repeats: use --generator xoshiro256");
    advice.options += " --generator xoshiro256";
  }
  return advice;
}

}  // namespace prep
