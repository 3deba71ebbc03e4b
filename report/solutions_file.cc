#include "report/solutions_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/atomic_file.h"
#include "io/file_error.h"
#include "io/user_error.h"

namespace {

void AppendRow(std::string& out, std::int32_t position, const char* kind, std::int32_t effect, std::int32_t level,
               std::int32_t animal, double mean, double variance, bool reliable, double meanVA) {
  char text[256];
  int n = std::snprintf(text, sizeof text, "%d %s %d %d %d %.10g ", position, kind, effect, level, animal, mean);
  out.append(text, std::size_t(n));
  if (std::isnan(variance)) {
    out += "NA";
  } else {
    n = std::snprintf(text, sizeof text, "%.10g", std::sqrt(variance));
    out.append(text, std::size_t(n));
  }
  if (reliable && !std::isnan(variance) && meanVA > 0.0) {
    // An animal with little information can have a posterior variance above
    // the posterior mean of VA (both are estimates); a reliability is a
    // squared correlation, so it is reported as 0 then, never negative.
    n = std::snprintf(text, sizeof text, " %.10g\n", std::max(0.0, 1.0 - variance / meanVA));
    out.append(text, std::size_t(n));
  } else {
    out += " NA\n";
  }
}

}  // namespace

std::string SolutionsTable(const EquationLayout& l, const SolutionMoments& m, double meanVA) {
  std::string out = "position kind effect level animal mean sd reliability\n";
  const auto variance = [&](std::int32_t i) {
    return m.count >= 2 ? m.m2[std::size_t(i)] / double(m.count - 1) : std::nan("");
  };
  AppendRow(out, 1, "mean", 0, 0, 0, m.mean[1], variance(1), false, meanVA);
  for (std::int32_t j = 1; j <= l.nfix; ++j) {
    for (std::int32_t level = 1; level <= l.levelColumns[j]; ++level) {
      const std::int32_t p = LevelPosition(l, j, level);
      AppendRow(out, p, "level", j, level, 0, m.mean[std::size_t(p)], variance(p), false, meanVA);
    }
  }
  for (std::int32_t k = 1; k <= l.ncov; ++k) {
    const std::int32_t p = CovariatePosition(l, k);
    AppendRow(out, p, "covariate", k, 0, 0, m.mean[std::size_t(p)], variance(p), false, meanVA);
  }
  for (std::int32_t a = 1; a <= l.nped; ++a) {
    const std::int32_t p = AdditivePosition(l, a);
    AppendRow(out, p, "additive", 0, 0, a, m.mean[std::size_t(p)], variance(p), true, meanVA);
  }
  for (std::int32_t a = 1; a <= l.nanimdata; ++a) {
    const std::int32_t p = PermanentPosition(l, a);
    AppendRow(out, p, "permanent", 0, 0, a, m.mean[std::size_t(p)], variance(p), false, meanVA);
  }
  return out;
}

void WriteSolutionsFile(const std::string& path, const std::string& table) {
  WriteFileAtomically(path, table);
}
