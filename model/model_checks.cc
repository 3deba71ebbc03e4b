#include "model/model_checks.h"

#include <string>

#include "io/number_format.h"
#include "io/run_error.h"

void CheckEffectBound(double effectBound) {
  if (effectBound > 0.0) return;
  throw RunError(std::string("data.txt: the bound on the sampled effects, the mean of the observations plus 10 ") +
                 "standard deviations, is " + ExactReal(effectBound) +
                 ", not positive, so no sampled value could be accepted; shift the observations so that their mean "
                 "is positive (add a constant to every observation)");
}

void CheckEquationDiagonals(const RunSettings& s, const EquationLayout& layout, const std::vector<double>& dataDiagonal,
                            const std::vector<double>& inverseDiagonal) {
  const std::string suffix = ", so its equation has no information and the chain cannot run";
  for (std::int32_t j = 1; j <= s.nfix; ++j) {
    for (std::int32_t m = 1; m <= layout.levelColumns[j]; ++m) {
      if (dataDiagonal[LevelPosition(layout, j, m)] > 0.0) continue;
      throw RunError("fixed effect " + std::to_string(j) + ": no record has level " + std::to_string(m) +
                     " or the last level " + std::to_string(layout.levelColumns[j] + 1) + suffix);
    }
  }
  for (std::int32_t k = 1; k <= s.ncov; ++k) {
    if (dataDiagonal[CovariatePosition(layout, k)] > 0.0) continue;
    throw RunError("covariate " + std::to_string(k) + " has the same value in every record" + suffix);
  }
  for (std::int32_t a = 1; a <= s.nped; ++a) {
    if (dataDiagonal[AdditivePosition(layout, a)] > 0.0 || inverseDiagonal[a] > 0.0) continue;
    throw RunError("animal " + std::to_string(a) + " has no records and appears nowhere in pedi.txt" + suffix);
  }
}
