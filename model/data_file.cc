/*
 * Reads data.txt one record at a time through the free-input reader. Each record's animal index,
 * levels, covariates and observations are appended to DataRecords in file order, while running
 * sums build the covariate means and the effect bound. With several traits, each record's values
 * are stored together with a mask of its observed traits, and FinishTraitObservations sets the
 * per-trait bounds once all records are read. An unreadable or impossible value throws UserError.
 * Out-of-range levels, extra numbers, leftover input and too many fixed equations only give
 * warnings. WarnIfTheAnswersDoNotFit runs last because it reads whatever input holds after the
 * final record.
 */
#include "model/data_file.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "formats/dialogue_prompts.h"
#include "io/file_error.h"
#include "io/free_input.h"
#include "io/number_format.h"
#include "io/user_error.h"

namespace {

std::string Record(std::int32_t i) { return " of record " + std::to_string(i); }

std::string Plural(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The answers and data.txt may disagree without a read failing: a covariate
// or an effect too few leaves a number after every observation; too few
// records leave whole records after the last one read; more fixed-effect
// equations than records cannot all be estimated. A remark (text) after a
// record is allowed and stays silent; so does what follows a remark line
// after the last record (a trailer). The chain is the same either way.
void WarnIfTheAnswersDoNotFit(FreeInput& input, const RunSettings& s, const DerivedCounts& counts,
                              std::int32_t extraOnEveryRecord, std::ostream& warnings) {
  // The number of values in one record: the animal, one level per effect, one value per covariate,
  // and at least one observation. For example, nfix 2, ncov 1 and traits 0 give 1 + 2 + 1 + 1 = 5.
  const std::int64_t values = 1 + std::int64_t(std::max(s.nfix, 0)) + std::max(s.ncov, 0) + std::max(s.traits, 1);
  const std::string fitQuestion = std::string("are the answers to \"") + kPromptFixedEffects + "\" and \"" +
                                  kPromptCovariates + "\" right?";
  if (extraOnEveryRecord > 0) {
    warnings << "warning: " << input.name << ": every record has "
             << Plural(extraOnEveryRecord, "more number", "more numbers")
             << " after its observation than the answers describe (the animal, "
             << Plural(std::max(s.nfix, 0), "fixed-effect level", "fixed-effect levels") << ", "
             << Plural(std::max(s.ncov, 0), "covariate", "covariates") << " and the observation); " << fitQuestion
             << " A covariate or an effect left out makes one of its values the observation\n";
  }
  std::int64_t following = 0, firstLine = 0, lastLine = 0;
  std::string_view text;
  double value = 0.0;
  // Counting stops at the end of input or at the first text that is not a real number. A remark
  // line therefore ends the count, and nothing after it is counted.
  while (NextValue(input, text) && ParseReal(text, value)) {
    if (firstLine == 0) firstLine = input.lineNumber;
    lastLine = input.lineNumber;
    // Each pass counts the number just read plus the numbers left on its line, then moves past
    // that line.
    following += 1 + NumbersLeftOnLine(input);
    EndRead(input);
  }
  if (following > 0) {
    // With 12 numbers left over and 5 values per record, two more records are suggested. Fewer
    // leftover numbers than one record's values give no suggestion.
    const std::int64_t records = following / values;
    warnings << "warning: " << input.name << ": " << Plural(following, "number follows", "numbers follow")
             << " record " << s.ndata << ", the last that the answers count, on "
             << (firstLine == lastLine ? "line " + std::to_string(firstLine)
                                       : "lines " + std::to_string(firstLine) + " to " + std::to_string(lastLine))
             << (records > 0 ? ": " + Plural(records, "more record", "more records") + " of " +
                                   std::to_string(values) + " values, it seems"
                             : std::string())
             << "; is the answer to \"" << kPromptData << "\" (" << s.ndata << ") right? Only " << s.ndata
             << (s.ndata == 1 ? " record is" : " records are") << " read\n";
  }
  // There are more fixed-effect columns than records, so the fixed part cannot have full rank.
  if (counts.nfixcol > s.ndata) {
    warnings << "warning: the answers describe " << counts.nfixcol
             << " fixed-effect equations (the overall mean, the levels of each effect beyond its first, the "
                "covariates) but only "
             << Plural(s.ndata, "record", "records")
             << ": the fixed effects cannot all be told apart; check the answers on the fixed effects, their levels "
                "and the covariates, and to \""
             << kPromptData << "\"\n";
  }
}

// Running sums of each trait's observed values.
struct TraitSums {
  // Holds one slot per trait, and every slot starts at zero.
  explicit TraitSums(std::size_t traits) : count(traits), sum(traits), sumOfSquares(traits) {}
  std::vector<std::int32_t> count;
  std::vector<double> sum, sumOfSquares;
};

// The T observations that end a record with several traits; a value equal
// to the missing number is missing. A record needs at least one observed
// trait. Returns the numbers left on the line after them.
std::int32_t ReadTraitObservations(FreeInput& input, std::int32_t i, const RunSettings& s, DataRecords& records,
                           TraitSums& sums) {
  // Bit t is set when trait t is observed in this record.
  std::uint32_t observed = 0;
  for (std::int32_t t = 0; t < s.traits; ++t) {
    const double y = ReadReal(input, [&] { return "observation " + std::to_string(t + 1) + Record(i); });
    // A missing value is stored as 0.0, so each record still holds one value per trait; only the
    // mask tells which values are real.
    if (y == s.missingObservation) {
      records.traitObservations.push_back(0.0);
      continue;
    }
    observed |= 1u << t;
    records.traitObservations.push_back(y);
    sums.count[std::size_t(t)] += 1;
    // The sums take only observed values, which keeps each trait's bound free of the missing
    // number.
    sums.sum[std::size_t(t)] = sums.sum[std::size_t(t)] + y;
    sums.sumOfSquares[std::size_t(t)] = sums.sumOfSquares[std::size_t(t)] + y * y;
  }
  // The line is kept from before EndRead, so an all-missing record can be reported at its own
  // line.
  const std::int64_t line = input.lineNumber;
  const std::int32_t extra = NumbersLeftOnLine(input);
  EndRead(input);
  // A record whose values are all missing has already been stored, but the thrown error ends the
  // read.
  if (observed == 0) {
    throw UserError(FileLine(input.name, line) + "record " + std::to_string(i) + ": every one of its " +
                   std::to_string(s.traits) + " observations is the missing number " + ExactReal(s.missingObservation) +
                   "; a record needs at least one observed trait (leave the record out)");
  }
  records.observedTraits.push_back(observed);
  return extra;
}

// Each trait's bound; a trait with fewer than 3 observed values cannot be
// fitted.
void FinishTraitObservations(const std::string& name, const RunSettings& s, const TraitSums& sums,
                             DataRecords& records) {
  for (std::int32_t t = 0; t < s.traits; ++t) {
    const std::int32_t n = sums.count[std::size_t(t)];
    // Traits are checked in order, so the first trait with too few values is the one reported.
    if (n < 3) {
      throw UserError(name + ": trait " + std::to_string(t + 1) + " is observed in " + std::to_string(n) +
                     " record(s) (the others hold the missing number " + ExactReal(s.missingObservation) +
                     "); a trait needs at least 3 observed values");
    }
    records.traitBounds[std::size_t(t)] =
        EffectBoundFromSums(sums.sum[std::size_t(t)], sums.sumOfSquares[std::size_t(t)], n);
  }
}

}  // namespace

// For example, sum 6, sum of squares 14 and n 3 give mean 2 and variance (14 - 12) / 2 = 1, so the
// bound is 2 + 10 = 12.
double EffectBoundFromSums(double sum, double sumOfSquares, std::int32_t ndata) {
  const double n = double(ndata);
  const double mean = sum / n;
  double variance = (sumOfSquares - sum * sum / n) / (n - 1.0);
  // Rounding can leave a small negative difference in place of zero; it is clamped here.
  if (variance < 0.0) variance = 0.0;
  return mean + 10.0 * std::sqrt(variance);
}

void ReadDataFile(std::istream& in, const std::string& name, const RunSettings& s, const DerivedCounts& counts,
                  DataRecords& records, std::ostream& warnings) {
  FreeInput input = MakeFreeInput(in, name);
  // Each record adds covariate / ndata to the mean, so the means are complete only after the last
  // record.
  const double n = double(s.ndata);
  double sum = 0.0;
  double sumOfSquares = 0.0;
  std::int64_t levelsOutside = 0;
  // A negative trait count is treated as zero, which leaves no trait slots.
  TraitSums traitSums(std::size_t(s.traits > 0 ? s.traits : 0));
  std::string firstOutside;
  // This is set from record 1 and reset to 0 at the first record that differs. It stays non-zero
  // only when every record has the same surplus.
  std::int32_t extraOnEveryRecord = 0;  // numbers after the observation, when every record has as many

  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    const double animal = ReadReal(input, [&] { return "the animal number" + Record(i); });
    const std::int64_t animalLine = input.lineNumber;
    // The positions are formed as the count plus the animal number,
    // truncated toward zero; both must land on this animal's own effects.
    const double additive = std::trunc(double(counts.nfixcol) + animal);
    const double permanent = std::trunc(double(counts.nfixcol + s.nped) + animal);
    // Written as a negated range test so that any comparison that fails, including one with NaN,
    // leads to the throw.
    if (!(additive - counts.nfixcol >= 1.0 && additive - counts.nfixcol <= s.nanimdata &&
          permanent - counts.nfixcol - s.nped >= 1.0 && permanent - counts.nfixcol - s.nped <= s.nanimdata)) {
      throw UserError(FileLine(name, animalLine) + "record " + std::to_string(i) + ": the animal number " +
                     ExactReal(animal) + " is outside 1 .. " + std::to_string(s.nanimdata) +
                     " (animals with data are numbered from 1 to the number of animals with data)");
    }
    const std::int32_t animalIndex = static_cast<std::int32_t>(additive) - counts.nfixcol;
    // The two sums are rounded separately, so an animal number just below a whole number can
    // truncate to different animals.
    if (static_cast<std::int32_t>(permanent) - counts.nfixcol - s.nped != animalIndex) {
      // A number a hair below a whole number can round up in one sum and not
      // in the other: the record would meet two animals' effects.
      throw UserError(FileLine(name, animalLine) + "record " + std::to_string(i) + ": the animal number " +
                     ExactReal(animal) + " lies so close to a whole number that it would give the record animal " +
                     std::to_string(animalIndex) + "'s additive genetic effect and animal " +
                     std::to_string(static_cast<std::int32_t>(permanent) - counts.nfixcol - s.nped) +
                     "'s permanent environmental effect; write the animal number as a whole number");
    }
    records.animal.push_back(animalIndex);

    for (std::int32_t j = 1; j <= s.nfix; ++j) {
      const std::int32_t level =
          ReadWhole(input, [&] { return "the level of fixed effect " + std::to_string(j) + Record(i); });
      records.levels.push_back(level);
      // An out-of-range level is still stored, because the coding later turns it into zero
      // columns.
      if (!(level >= 1 && double(level) <= s.nlev[j - 1])) {
        // Because of the post-increment, only the first out-of-range level's position is kept;
        // later ones are only counted.
        if (levelsOutside++ == 0) {
          firstOutside = FileLine(name, input.lineNumber) + "record " + std::to_string(i) + " has level " +
                         std::to_string(level) + " of fixed effect " + std::to_string(j) + ", outside 1 .. " +
                         std::to_string(static_cast<long long>(s.nlev[j - 1]));
        }
      }
    }
    for (std::int32_t k = 1; k <= s.ncov; ++k) {
      const double value = ReadReal(input, [&] { return "covariate " + std::to_string(k) + Record(i); });
      records.covariates.push_back(value);
    }
    std::int32_t extra = 0;
    if (s.traits > 0) {
      extra = ReadTraitObservations(input, i, s, records, traitSums);
      // With traits, the single observation gets a 0.0 placeholder so the list keeps one entry per
      // record; its sums stay 0.
      records.observation.push_back(0.0);
    } else {
      const double y = ReadReal(input, [&] { return "the observation" + Record(i); });
      extra = NumbersLeftOnLine(input);
      EndRead(input);
      records.observation.push_back(y);

      sum = sum + y;
      sumOfSquares = sumOfSquares + y * y;
    }
    if (i == 1) extraOnEveryRecord = extra;
    // Any record with a different surplus clears the value for good, so a mismatch also sets 0.
    if (extra != extraOnEveryRecord) extraOnEveryRecord = 0;
    for (std::int32_t k = 1; k <= s.ncov; ++k) {
      // This reads back the covariates stored above for record i, so it must come after they are
      // pushed.
      records.covariateMeans[k] = records.covariateMeans[k] + CovariateOf(records, i, k) / n;
    }
  }
  records.effectBound = EffectBoundFromSums(sum, sumOfSquares, s.ndata);
  // The per-trait bounds are set only after every record has been counted.
  if (s.traits > 0) FinishTraitObservations(name, s, traitSums, records);
  if (levelsOutside > 0) {
    warnings << "warning: " << firstOutside << "; such a level codes as 0 in every column of its effect";
    if (levelsOutside > 1) {
      warnings << " (" << levelsOutside - 1 << (levelsOutside == 2 ? " more level" : " more levels")
               << " out of range)";
    }
    warnings << '\n';
  }
  // This must come after the record loop, because it reads the input that follows record ndata.
  WarnIfTheAnswersDoNotFit(input, s, counts, extraOnEveryRecord, warnings);
}
