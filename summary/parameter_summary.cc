/*
 * SummariseParameter turns one parameter's draws into its row of figures. It starts every figure
 * at NaN, so any early return leaves the rest NA. It pools and sorts all draws in a per-thread
 * working buffer for the mean, SD, quantiles and HPD, then computes ESS, R-hat, autocorrelations
 * and Geweke z from the chains. Everything needed from the sorted pool is taken before the buffer
 * passes to ConvergenceFiguresOf. SampleSizeNotes explains, once per run, which figures are NA
 * because the chains are too short or of unequal length.
 */
#include "parameter_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "autocovariance.h"
#include "convergence.h"
#include "effective_sample_size.h"
#include "geweke.h"
#include "not_available.h"
#include "quantiles.h"
#include "rhat.h"
#include "sort_draws.h"
#include "split_chains.h"
#include "working_buffer.h"

namespace summary {
namespace {

ParameterSummary AllNa(const ParameterDraws& p) {
  ParameterSummary s{};
  s.name = p.name;
  s.meaning = p.meaning;
  for (double* v : {&s.mean, &s.sd, &s.median, &s.q025, &s.q975, &s.hpdLower, &s.hpdUpper, &s.essBulk, &s.essTail,
                    &s.essMean, &s.mcseMean, &s.gewekeZ, &s.acLag1, &s.acLag10, &s.acLag50, &s.rhat})
    *v = kNaN;
  // The draw count is filled in even though every figure is NaN.
  for (const auto& chain : p.chains) s.draws += chain.size();
  return s;
}

// Mean over chains of the autocorrelation at `lag`, each summed directly:
// three lags cost less than a transform of the whole chain.
double MeanAutocorrelation(const ChainViews& chains, std::size_t lag) {
  double sum = 0.0;
  for (const ChainView& chain : chains) {
    // All views have the same length, so one short chain means all of them are short. The result
    // is then NaN, not an average over fewer chains.
    if (chain.size() < kMinDrawsPerLag * lag) return kNaN;
    sum += AutocorrelationAt(chain, lag);
  }
  return chains.empty() ? kNaN : sum / double(chains.size());
}

// Sample standard deviation of all draws of the chains (divisor n - 1).
double SdOf(const ChainViews& chains) {
  double sum = 0.0, n = 0.0;
  for (const ChainView& chain : chains)
    for (double v : chain) sum += v, n += 1.0;
  // Too few draws for the n - 1 divisor gives NaN, as in SummariseParameter.
  if (n < double(kMinDrawsForSd)) return kNaN;
  const double mean = sum / n;
  double ss = 0.0;
  for (const ChainView& chain : chains)
    for (double v : chain) ss += (v - mean) * (v - mean);
  return std::sqrt(ss / (n - 1.0));
}

}  // namespace

ParameterSummary SummariseParameter(const ParameterDraws& p) {
  ParameterSummary s = AllNa(p);
  // An unreadable parameter keeps every figure NA and gives the reason in its notes.
  if (!p.unreadableNote.empty()) {
    s.notes.push_back(p.unreadableNote);
    return s;
  }
  // shortest starts at the first chain's length, so std::min can only lower it. With no chains,
  // both shortest and longest stay 0.
  std::size_t all = 0, shortest = p.chains.empty() ? 0 : p.chains.front().size(), longest = 0;
  for (const auto& chain : p.chains) {
    all += chain.size();
    shortest = std::min(shortest, chain.size()), longest = std::max(longest, chain.size());
  }
  // No draws at all: every figure stays NA, and no note is added here, since SampleSizeNotes
  // covers this case.
  if (all == 0) return s;
  // The pooled draws, sorted, in the thread's working buffer, which the
  // convergence figures take over after them.
  thread_local WorkingBuffer buffer;
  const std::span<double> pooled(buffer.Take<double>(all), all);
  double* next = pooled.data();
  for (const auto& chain : p.chains) next = std::copy(chain.begin(), chain.end(), next);

  const double n = double(pooled.size());
  double sum = 0.0;
  for (double v : pooled) sum += v;
  s.mean = sum / n;
  if (pooled.size() >= kMinDrawsForSd) {
    double ss = 0.0;
    for (double v : pooled) ss += (v - s.mean) * (v - s.mean);
    s.sd = std::sqrt(ss / (n - 1.0));
  }
  SortDraws(pooled);
  s.median = SortedQuantile(pooled, 0.5);
  // One draw still gives a median; the 2.5 % and 97.5 % quantiles need two.
  if (pooled.size() >= 2) {
    s.q025 = SortedQuantile(pooled, 0.025);
    s.q975 = SortedQuantile(pooled, 0.975);
  }
  const Interval hpd = HighestDensityInterval(pooled, 0.95);
  s.hpdLower = hpd.lower;
  s.hpdUpper = hpd.upper;

  // Chain-structure statistics use the same number of draws from each
  // chain, read in place.
  const ChainViews equal = FirstDraws(p.chains, shortest);
  // What is needed of the sorted draws is kept before the convergence
  // figures take the buffer.
  DrawQuantiles quantiles = QuantilesForConvergence(pooled);
  // The pool is sorted, so a first value equal to the last means every draw is equal. Both values
  // are read now, because the buffer is not read again once the convergence figures take it.
  const bool constant = pooled.front() == pooled.back();
  const double onlyValue = pooled.front();
  if (shortest != longest) {
    // The quantiles of the draws the figures use: the first `shortest`.
    const std::span<double> used = pooled.first(shortest * equal.size());
    for (std::size_t c = 0; c < equal.size(); ++c) std::copy(equal[c].begin(), equal[c].end(), used.begin() + c * shortest);
    SortDraws(used);
    quantiles = QuantilesForConvergence(used);
  }
  const ConvergenceFigures convergence = ConvergenceFiguresOf(equal, quantiles, buffer);
  s.essBulk = convergence.essBulk;
  s.essTail = convergence.essTail;
  s.essMean = convergence.essMean;
  // The MCSE's SD comes from the draws its ESS comes from: with chains of
  // unequal length, the first `shortest` of each.
  s.mcseMean = (shortest == longest ? s.sd : SdOf(equal)) / std::sqrt(s.essMean);
  if (constant) {
    // Exactly, whatever the rounding of the sums.
    s.mean = onlyValue;
    s.sd = 0.0;
    // When ESS is NA (too few draws per chain), the MCSE stays NA rather than becoming 0.
    if (std::isfinite(s.mcseMean)) s.mcseMean = 0.0;
    s.notes.push_back(p.name +
                      ": the same value in every draw (a fixed parameter, e.g. the only level of an effect): SD and "
                      "MCSE 0, ESS the number of draws; R-hat, Geweke z and the autocorrelations are NA (0/0)");
    return s;
  }
  s.acLag1 = MeanAutocorrelation(equal, 1);
  s.acLag10 = MeanAutocorrelation(equal, 10);
  s.acLag50 = MeanAutocorrelation(equal, 50);
  // Geweke z uses each whole chain rather than the equal-length views, so with chains of unequal
  // length it sees every draw.
  for (std::size_t c = 0; c < p.chains.size(); ++c) {
    const double z = GewekeZ(p.chains[c]);
    s.gewekeByChain.push_back(z);
    // s.gewekeZ starts as NaN, and any comparison with NaN is false, so the gewekeChain == 0 test
    // lets the first finite z in. After that, only a larger |z| replaces it. A NaN z is kept in
    // gewekeByChain but never chosen.
    if (std::isfinite(z) && (s.gewekeChain == 0 || std::abs(z) > std::abs(s.gewekeZ))) {
      s.gewekeZ = z;
      s.gewekeChain = c + 1;
    }
  }
  // Set only here, after the constant case has returned, so a constant parameter's R-hat stays NA.
  s.rhat = convergence.rhat;
  return s;
}

// Reads chain lengths from the first parameter's chains only. Writes one note for each figure that
// the shortest chain or the pooled count leaves NA.
std::vector<std::string> SampleSizeNotes(const DrawSet& draws) {
  std::vector<std::string> notes;
  if (draws.parameters.empty()) return notes;
  const auto& chains = draws.parameters.front().chains;
  std::size_t pooled = 0, longest = 0;
  for (const auto& chain : chains) {
    pooled += chain.size();
    longest = std::max(longest, chain.size());
  }
  const std::size_t shortest = ShortestChain(draws);
  const std::string perChain =
      "the shortest chain has " + std::to_string(shortest) + " draws after burn-in and thinning";
  if (pooled == 0)
    notes.push_back("no draws left after burn-in and thinning: every statistic is NA");
  else if (pooled < kMinDrawsForSd)
    notes.push_back("SD and quantiles need at least 2 draws in all, there is 1: NA");
  if (pooled > 0 && pooled < kMinDrawsForHpd)
    notes.push_back("the 95 % HPD interval needs at least " + std::to_string(kMinDrawsForHpd) +
                    " draws in all, there are " + std::to_string(pooled) + ": NA");
  if (pooled > 0 && shortest < kMinDrawsForEss)
    notes.push_back("ESS (bulk, tail, mean) and MCSE need at least " + std::to_string(kMinDrawsForEss) +
                    " draws per chain, " + perChain + ": NA");
  if (pooled > 0 && shortest < kMinDrawsForGeweke)
    notes.push_back("Geweke z needs at least " + std::to_string(kMinDrawsForGeweke) + " draws per chain, " + perChain +
                    ": NA");
  if (pooled > 0 && shortest < kMinDrawsForRhat)
    notes.push_back("R-hat needs at least " + std::to_string(kMinDrawsForRhat) + " draws per chain, " + perChain +
                    ": NA");
  // These are the lags SummariseParameter averages, each with its own minimum number of draws.
  for (std::size_t lag : {1, 10, 50})
    if (pooled > 0 && shortest < kMinDrawsPerLag * lag)
      notes.push_back("the autocorrelation at lag " + std::to_string(lag) + " needs at least " +
                      std::to_string(kMinDrawsPerLag * lag) + " draws per chain, " + perChain + ": NA");
  if (shortest != longest)
    notes.push_back("the chains have different lengths (" + std::to_string(shortest) + " to " +
                    std::to_string(longest) + " draws): ESS, autocorrelations and R-hat use the first " +
                    std::to_string(shortest) + " draws of each chain; mean, SD, quantiles and HPD use all");
  return notes;
}

}  // namespace summary
