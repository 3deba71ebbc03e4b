#include "model/data_file.h"

#include <algorithm>
#include <cmath>
#include <string_view>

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
  const std::int64_t values = 2 + std::int64_t(std::max(s.nfix, 0)) + std::max(s.ncov, 0);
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
  while (NextValue(input, text) && ParseReal(text, value)) {
    if (firstLine == 0) firstLine = input.lineNumber;
    lastLine = input.lineNumber;
    following += 1 + NumbersLeftOnLine(input);
    EndRead(input);
  }
  if (following > 0) {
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

}  // namespace

double EffectBoundFromSums(double sum, double sumOfSquares, std::int32_t ndata) {
  const double n = double(ndata);
  const double mean = sum / n;
  double variance = (sumOfSquares - sum * sum / n) / (n - 1.0);
  if (variance < 0.0) variance = 0.0;
  return mean + 10.0 * std::sqrt(variance);
}

void ReadDataFile(std::istream& in, const std::string& name, const RunSettings& s, const DerivedCounts& counts,
                  DataRecords& records, std::ostream& warnings) {
  FreeInput input = MakeFreeInput(in, name);
  const double n = double(s.ndata);
  double sum = 0.0;
  double sumOfSquares = 0.0;
  std::int64_t levelsOutside = 0;
  std::string firstOutside;
  std::int32_t extraOnEveryRecord = 0;  // numbers after the observation, when every record has as many

  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    const double animal = ReadReal(input, [&] { return "the animal number" + Record(i); });
    const std::int64_t animalLine = input.lineNumber;
    // The positions are formed as the count plus the animal number,
    // truncated toward zero; both must land on this animal's own effects.
    const double additive = std::trunc(double(counts.nfixcol) + animal);
    const double permanent = std::trunc(double(counts.nfixcol + s.nped) + animal);
    if (!(additive - counts.nfixcol >= 1.0 && additive - counts.nfixcol <= s.nanimdata &&
          permanent - counts.nfixcol - s.nped >= 1.0 && permanent - counts.nfixcol - s.nped <= s.nanimdata)) {
      throw UserError(FileLine(name, animalLine) + "record " + std::to_string(i) + ": the animal number " +
                     ExactReal(animal) + " is outside 1 .. " + std::to_string(s.nanimdata) +
                     " (animals with data are numbered from 1 to the number of animals with data)");
    }
    const std::int32_t animalIndex = static_cast<std::int32_t>(additive) - counts.nfixcol;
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
      if (!(level >= 1 && double(level) <= s.nlev[j - 1])) {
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
    const double y = ReadReal(input, [&] { return "the observation" + Record(i); });
    const std::int32_t extra = NumbersLeftOnLine(input);
    if (i == 1) extraOnEveryRecord = extra;
    if (extra != extraOnEveryRecord) extraOnEveryRecord = 0;
    EndRead(input);
    records.observation.push_back(y);

    sum = sum + y;
    sumOfSquares = sumOfSquares + y * y;
    for (std::int32_t k = 1; k <= s.ncov; ++k) {
      records.covariateMeans[k] = records.covariateMeans[k] + CovariateOf(records, i, k) / n;
    }
  }
  records.effectBound = EffectBoundFromSums(sum, sumOfSquares, s.ndata);
  if (levelsOutside > 0) {
    warnings << "warning: " << firstOutside << "; such a level codes as 0 in every column of its effect";
    if (levelsOutside > 1) {
      warnings << " (" << levelsOutside - 1 << (levelsOutside == 2 ? " more level" : " more levels")
               << " out of range)";
    }
    warnings << '\n';
  }
  WarnIfTheAnswersDoNotFit(input, s, counts, extraOnEveryRecord, warnings);
}
