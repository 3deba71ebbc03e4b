#include "model/data_file.h"

#include <cmath>

#include "io/file_error.h"
#include "io/free_input.h"
#include "io/number_format.h"
#include "io/run_error.h"

namespace {

std::string Record(std::int32_t i) { return " of record " + std::to_string(i); }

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

  for (std::int32_t i = 1; i <= s.ndata; ++i) {
    const double animal = ReadReal(input, [&] { return "the animal number" + Record(i); });
    const std::int64_t animalLine = input.lineNumber;
    // The positions are formed as the count plus the animal number,
    // truncated toward zero; both must land on this animal's own effects.
    const double additive = std::trunc(double(counts.nfixcol) + animal);
    const double permanent = std::trunc(double(counts.nfixcol + s.nped) + animal);
    if (!(additive - counts.nfixcol >= 1.0 && additive - counts.nfixcol <= s.nanimdata &&
          permanent - counts.nfixcol - s.nped >= 1.0 && permanent - counts.nfixcol - s.nped <= s.nanimdata)) {
      throw RunError(FileLine(name, animalLine) + "record " + std::to_string(i) + ": the animal number " +
                     ExactReal(animal) + " is outside 1 .. " + std::to_string(s.nanimdata) +
                     " (animals with data are numbered from 1 to the number of animals with data)");
    }
    const std::int32_t animalIndex = static_cast<std::int32_t>(additive) - counts.nfixcol;
    if (static_cast<std::int32_t>(permanent) - counts.nfixcol - s.nped != animalIndex) {
      // A number a hair below a whole number can round up in one sum and not
      // in the other: the record would meet two animals' effects.
      throw RunError(FileLine(name, animalLine) + "record " + std::to_string(i) + ": the animal number " +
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
}
