/*
 * Runs the checks made before the chain. Each failure throws a UserError that names the record,
 * level, animal or equation at fault and says what to change, and each softer problem writes a
 * warning to a stream. The record checks read only data.txt's values, indexed 1 .. ndata with
 * index 0 unused. CheckEquationsFinite and CheckEquationDiagonals read the data part of the
 * diagonal and the right-hand side, so they can run only once those have been summed. The two
 * constants turn the 4-decimal, 12-character fields of Results.txt into limits on the variance of
 * the observations.
 */
#include "model/model_checks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/results_layout.h"
#include "io/number_format.h"
#include "io/user_error.h"
#include "model/data_file.h"
#include "model/equation_names.h"

namespace {

// Values below 0.00005 print as 0.0000 with 4 decimals; VE, VA and VPe
// share the variance of the observations, so below this each prints so.
constexpr double kUnreadableVariance = 1.5e-4;
// The widest value a field of Results.txt holds (12 characters, 4 decimals);
// a value drawn above it prints as asterisks. VE, VA and VPe share the
// observations' variance, so above it some of them surely do.
const double kWidestValue = std::pow(10.0, kValueWidth - kValueDecimals - 1) - std::pow(10.0, -kValueDecimals);

}  // namespace

void CheckObservations(const DataRecords& records, std::int32_t ndata, std::ostream& warnings) {
  // The sums in file order, as the bound was formed.
  double sum = 0.0;
  double sumOfSquares = 0.0;
  for (std::int32_t i = 1; i <= ndata; ++i) {
    const double y = records.observation[std::size_t(i)];
    sum = sum + y;
    sumOfSquares = sumOfSquares + y * y;
  }
  // Once a square or the running sum passes the largest double it becomes infinite and stays so
  // (or NaN after inf - inf), so one test after the loop catches an overflow anywhere in it.
  if (!std::isfinite(sum) || !std::isfinite(sumOfSquares)) {
    double largest = 0.0;
    std::int32_t where = 1;
    // Finds the observation of largest magnitude to name in the message; with the strict > a tie
    // keeps the earliest record.
    for (std::int32_t i = 1; i <= ndata; ++i) {
      if (std::fabs(records.observation[std::size_t(i)]) > largest) {
        largest = std::fabs(records.observation[std::size_t(i)]);
        where = i;
      }
    }
    throw UserError("data.txt: the observations are too large for their sum of squares (the largest is " +
                   ExactReal(records.observation[std::size_t(where)]) + ", record " + std::to_string(where) +
                   "), so the bound on the sampled effects is not a number; rescale the observations (divide each by "
                   "a power of 10)");
  }
  const double n = double(ndata);
  const double mean = sum / n;
  const double bound = EffectBoundFromSums(sum, sumOfSquares, ndata);
  // Only the negative side is tested here. A bound that is not positive is not reported here;
  // CheckEffectBound stops the run for it.
  if (bound > 0.0 && mean < -bound) {
    throw UserError("data.txt: the mean of the observations, " + ExactReal(mean) +
                   ", lies outside the bound on the sampled effects, -" + ExactReal(bound) + " .. " + ExactReal(bound) +
                   " (the mean plus 10 standard deviations), so the overall mean could never be "
                   "accepted; shift the observations so that their mean is positive (add a constant to every "
                   "observation)");
  }
  const double first = records.observation[1];
  bool allEqual = true;
  // The loop stops at the first observation that differs from the first one.
  for (std::int32_t i = 2; i <= ndata && allEqual; ++i) allEqual = records.observation[std::size_t(i)] == first;
  // With a single record the loop does not run, and no warning is given.
  if (allEqual && ndata > 1) {
    warnings << "warning: data.txt: every observation is " << ExactReal(first)
             << ", so the trait does not vary and there is nothing to partition: the draws of VE, VA and VPe follow "
                "from the starting values and the priors alone; check that the observation is the last value of "
                "each record\n";
    return;
  }
  // One-pass sample variance with divisor n - 1, e.g. observations 1, 2, 3: sum 6, sum of squares
  // 14, (14 - 36/3) / 2 = 1.
  const double variance = (sumOfSquares - sum * sum / n) / (n - 1.0);
  // With the width of 12 and 4 decimals that its comment states, kWidestValue is 10^7 - 10^-4 =
  // 9999999.9999.
  if (variance > kWidestValue || std::fabs(mean) > kWidestValue) {
    // Dividing the observations by 10^digits divides the variance by 10^(2 digits) and the mean by
    // 10^digits. The loop finds the smallest power that brings both under kWidestValue; e.g.
    // variance 5e9 and mean 100 gives 5e7 at 1, too large, and 5e5 and 1 at 2, so 1E2.
    int digits = 1;
    while (variance / std::pow(10.0, 2 * digits) > kWidestValue ||
           std::fabs(mean) / std::pow(10.0, digits) > kWidestValue)
      ++digits;
    warnings << "warning: data.txt: the observations have variance " << ExactReal(variance) << " and mean "
             << ExactReal(mean) << ", so draws of VE, VA and VPe (or the overall mean) above "
             << ExactReal(kWidestValue)
             << " will print as asterisks in "
                "Results.txt (12 characters with 4 decimals; the means on the console stay exact); divide every "
                "observation by 1E"
             << digits << " for readable results\n";
  }
  if (variance > 0.0 && variance < kUnreadableVariance) {
    // Multiplying by 10^digits scales the variance by 10^(2 digits); e.g. variance 1e-5 gives
    // ceil(5 / 2) = 3, so 1E3 and a variance of 10.
    const int digits = int(std::ceil(-std::log10(variance) / 2.0));
    warnings << "warning: data.txt: the variance of the observations is " << ExactReal(variance)
             << ", so VE, VA and VPe will print as 0.0000 or nearly so in Results.txt (4 decimals; the means on the "
                "console stay exact); multiply every observation by 1E"
             << digits << " for readable results\n";
  }
}

// Compares the raw values exactly, stopping at the first record that differs. The run stops at the
// lowest-numbered covariate that never changes.
void CheckCovariatesVary(const RunSettings& s, const DataRecords& records) {
  for (std::int32_t k = 1; k <= s.ncov; ++k) {
    const double first = CovariateOf(records, 1, k);
    bool varies = false;
    for (std::int32_t i = 2; i <= s.ndata && !varies; ++i) varies = CovariateOf(records, i, k) != first;
    if (varies) continue;
    throw UserError("covariate " + std::to_string(k) + " has the same value, " + ExactReal(first) +
                   ", in every record, so its equation has no information and the chain cannot run; leave it out of "
                   "the model");
  }
}

void CheckEquationsFinite(const EquationLayout& layout, const std::vector<double>& dataDiagonal,
                          const std::vector<double>& rhs) {
  // Only the fixed columns 1 .. nfixcol are scanned; the run stops at the first equation whose
  // diagonal or right-hand side is inf or NaN.
  for (std::int32_t i = 1; i <= layout.nfixcol; ++i) {
    if (std::isfinite(dataDiagonal[std::size_t(i)]) && std::isfinite(rhs[std::size_t(i)])) continue;
    // The covariates are the last ncov of the fixed columns, e.g. nfixcol 7 and ncov 2 make
    // columns 6 and 7 covariates, and the advice then names the covariate instead of the
    // observations.
    const bool covariate = i > layout.nfixcol - layout.ncov;
    throw UserError("the equation of " + EquationName(layout, i) +
                   " overflows: a sum of squares or of products of its values with the observations is too large for "
                   "a double; " +
                   (covariate ? "rescale the covariate (divide each value by a power of 10)"
                              : "rescale the observations (divide each by a power of 10)"));
  }
}

void CheckEffectBound(double effectBound) {
  // A NaN bound fails this test too, so it also stops the run.
  if (effectBound > 0.0) return;
  throw UserError(std::string("data.txt: the bound on the sampled effects, the mean of the observations plus 10 ") +
                 "standard deviations, is " + ExactReal(effectBound) +
                 ", not positive, so no sampled value could be accepted; shift the observations so that their mean "
                 "is positive (add a constant to every observation)");
}

void CheckEquationDiagonals(const RunSettings& s, const EquationLayout& layout, const std::vector<double>& dataDiagonal,
                            const std::vector<double>& inverseDiagonal) {
  const std::string suffix = ", so its equation has no information and the chain cannot run";
  for (std::int32_t j = 1; j <= s.nfix; ++j) {
    // A random effect's diagonal holds its variance ratio besides the records.
    if (layout.kind[j] == EffectKind::kRandom) continue;
    // Scans the effect's columns 1 .. levelColumns[j] and stops at the first whose data diagonal
    // is not positive.
    for (std::int32_t m = 1; m <= layout.levelColumns[j]; ++m) {
      if (dataDiagonal[LevelPosition(layout, j, m)] > 0.0) continue;
      // With effect coding a last-level record puts -1 in every column of its effect and so adds 1
      // to each diagonal. A column can then be empty only when neither its level nor the last one
      // has a record; e.g. levelColumns 4 names "the last level 5".
      const std::string last = layout.fixedCoding == FixedCoding::kEffect
                                   ? " or the last level " + std::to_string(layout.levelColumns[j] + 1)
                                   : "";
      throw UserError("fixed effect " + std::to_string(j) + ": no record has level " + std::to_string(m) + last +
                     suffix);
    }
  }
  for (std::int32_t k = 1; k <= s.ncov; ++k) {
    if (dataDiagonal[CovariatePosition(layout, k)] > 0.0) continue;
    throw UserError("covariate " + std::to_string(k) + " has the same value in every record" + suffix);
  }
  for (std::int32_t a = 1; a <= s.nped; ++a) {
    // The animal's equation is empty only when it has no record and A^-1 gives its diagonal
    // nothing. With F of 0, each pedi.txt record adds a positive amount to its animal's diagonal
    // and to each known parent's, so only animals absent from pedi.txt reach the error.
    if (dataDiagonal[AdditivePosition(layout, a)] > 0.0 || inverseDiagonal[a] > 0.0) continue;
    throw UserError("animal " + std::to_string(a) + " has no records and appears nowhere in pedi.txt" + suffix);
  }
}

void WarnEmptyLevels(const RunSettings& s, const DataRecords& records, std::ostream& warnings) {
  for (std::int32_t j = 1; j <= s.nfix; ++j) {
    const std::int64_t levels = static_cast<std::int64_t>(s.nlev[std::size_t(j - 1)]);
    // One flag per declared level, with index 0 unused; levels outside 1 .. levels are not marked
    // and so are never called empty.
    std::vector<bool> seen(std::size_t(levels) + 1, false);
    for (std::int32_t i = 1; i <= s.ndata; ++i) {
      const std::int32_t level = LevelOf(records, i, j);
      if (level >= 1 && level <= levels) seen[std::size_t(level)] = true;
    }
    std::vector<std::int64_t> empty;
    for (std::int64_t m = 1; m <= levels; ++m) {
      if (!seen[std::size_t(m)]) empty.push_back(m);
    }
    if (empty.empty()) continue;
    std::string list;
    // At most the first 10 empty levels are listed, in increasing order, and the rest are counted,
    // e.g. 13 empty levels give ten numbers and "and 3 more".
    for (std::size_t k = 0; k < empty.size() && k < 10; ++k) list += (k == 0 ? "" : ", ") + std::to_string(empty[k]);
    if (empty.size() > 10) list += " and " + std::to_string(empty.size() - 10) + " more";
    const bool one = empty.size() == 1;
    // A random effect's empty level costs only a degree of freedom, while a fixed one breaks
    // identification, so the two kinds get different explanations.
    const bool random = KindOf(s, j) == EffectKind::kRandom;
    warnings << "warning: data.txt: " << (random ? "random" : "fixed") << " effect " << j
             << (one ? ": level " : ": levels ") << list << " of 1 .. " << levels << (one ? " has" : " have")
             << (random ? std::string(
                              one ? " no record, so its value rests on the effect's variance alone and still counts"
                                  : " no record, so their values rest on the effect's variance alone and "
                                    "still count") +
                              " in its degrees of freedom"
                        : std::string(" no record, so the overall mean and the levels of this effect are not "
                                      "identified and the chain drifts"))
             << "; renumber the levels that occur as 1 .. n without gaps and answer n (repgibbs-prep does this)\n";
  }
}

void WarnAnimalsWithoutRecords(const RunSettings& s, const DataRecords& records, std::ostream& warnings) {
  // std::max guards a negative nanimdata, which leaves one unused flag and an empty loop below.
  std::vector<bool> seen(std::size_t(std::max(s.nanimdata, 0)) + 1, false);
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    const std::int32_t animal = records.animal[std::size_t(i)];
    // Animals outside 1 .. nanimdata (pedigree-only numbers) are ignored here.
    if (animal >= 1 && animal <= s.nanimdata) seen[std::size_t(animal)] = true;
  }
  std::int64_t missing = 0;
  std::string list;
  for (std::int32_t a = 1; a <= s.nanimdata; ++a) {
    if (seen[std::size_t(a)]) continue;
    // Every missing animal is counted, but only the first 10 are named.
    if (++missing <= 10) list += (missing == 1 ? "" : ", ") + std::to_string(a);
  }
  if (missing == 0) return;
  if (missing > 10) list += " and " + std::to_string(missing - 10) + " more";
  const bool one = missing == 1;
  warnings << "warning: data.txt: " << (one ? "animal " : "animals ") << list << " of 1 .. " << s.nanimdata
           << " (the animals with data) "
           << (one ? "has no record, so its permanent environmental effect rests on VPe alone and still counts"
                   : "have no record, so their permanent environmental effects rest on VPe alone and still count")
           << " in its degrees of freedom; answer the number of animals that have records, numbered 1 .. n in "
              "data.txt and pedi.txt (repgibbs-prep does this)\n";
}

void CheckLevelsInRange(const RunSettings& s, const EquationLayout& layout, const DataRecords& records) {
  // Effect coding takes a level outside 1 .. nlev as no level of the effect, so only reference
  // coding is checked.
  if (layout.fixedCoding == FixedCoding::kEffect) return;
  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    for (std::int32_t j = 1; j <= s.nfix; ++j) {
      // A random effect codes a level outside its own as "no level" under
      // either coding.
      if (layout.kind[j] == EffectKind::kRandom) continue;
      const std::int32_t level = LevelOf(records, i, j);
      // A fixed effect with levelColumns[j] columns has one more level than columns.
      const std::int32_t levels = layout.levelColumns[j] + 1;
      // Records are scanned in file order and effects in order within each record, so the error
      // names the first offending record.
      if (level >= 1 && level <= levels) continue;
      throw UserError("data.txt: record " + std::to_string(i) + " has level " + std::to_string(level) +
                     " of fixed effect " + std::to_string(j) + ", outside 1 .. " + std::to_string(levels) +
                     "; with --fixed-coding reference every level must be one of the effect's, since a level outside "
                     "them would count as the last level; correct the level, or run without --fixed-coding reference");
    }
  }
}
