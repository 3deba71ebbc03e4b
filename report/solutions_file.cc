#include "report/solutions_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/atomic_file.h"
#include "io/file_error.h"
#include "io/user_error.h"

namespace {

// "position kind effect level animal", then each estimate.
void AppendKey(std::string& out, std::int32_t position, const char* kind, std::int32_t effect, std::int32_t level,
               std::int32_t animal) {
  char text[128];
  const int n = std::snprintf(text, sizeof text, "%d %s %d %d %d", position, kind, effect, level, animal);
  out.append(text, std::size_t(n));
}

// " mean sd reliability" of one position (of one trait).
void AppendEstimate(std::string& out, double mean, double variance, bool reliable, double meanVA) {
  char text[64];
  int n = std::snprintf(text, sizeof text, " %.10g ", mean);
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
    n = std::snprintf(text, sizeof text, " %.10g", std::max(0.0, 1.0 - variance / meanVA));
    out.append(text, std::size_t(n));
  } else {
    out += " NA";
  }
}

// The rows of every position, each with the estimates of every trait: the
// position's moments of trait t (0-based) at index position * traits + t
// (position itself for one trait), VA of trait t meanVA[t].
std::string Table(const EquationLayout& l, const SolutionMoments& m, int traits, const std::vector<double>& meanVA) {
  std::string out = "position kind effect level animal";
  if (traits == 0) {
    out += " mean sd reliability\n";
  } else {
    for (int t = 1; t <= traits; ++t) {
      const std::string n = std::to_string(t);
      out += " mean_" + n + " sd_" + n + " reliability_" + n;
    }
    out += '\n';
  }
  const int columns = traits == 0 ? 1 : traits;
  const auto row = [&](std::int32_t p, const char* kind, std::int32_t effect, std::int32_t level, std::int32_t animal,
                       bool reliable) {
    AppendKey(out, p, kind, effect, level, animal);
    for (int t = 0; t < columns; ++t) {
      const std::size_t i = traits == 0 ? std::size_t(p) : std::size_t(p) * std::size_t(traits) + std::size_t(t);
      const double variance = m.count >= 2 ? m.m2[i] / double(m.count - 1) : std::nan("");
      AppendEstimate(out, m.mean[i], variance, reliable, meanVA[std::size_t(t)]);
    }
    out += '\n';
  };
  row(1, "mean", 0, 0, 0, false);
  for (std::int32_t j = 1; j <= l.nfix; ++j) {
    const char* kind = l.kind[j] == EffectKind::kRandom ? "random" : "level";
    for (std::int32_t level = 1; level <= l.levelColumns[j]; ++level) row(LevelPosition(l, j, level), kind, j, level, 0, false);
  }
  for (std::int32_t k = 1; k <= l.ncov; ++k) row(CovariatePosition(l, k), "covariate", k, 0, 0, false);
  for (std::int32_t a = 1; a <= l.nped; ++a) row(AdditivePosition(l, a), "additive", 0, 0, a, true);
  for (std::int32_t a = 1; a <= l.nanimdata; ++a) row(PermanentPosition(l, a), "permanent", 0, 0, a, false);
  return out;
}

}  // namespace

std::string SolutionsTable(const EquationLayout& l, const SolutionMoments& m, double meanVA) {
  return Table(l, m, 0, {meanVA});
}

std::string TraitSolutionsTable(const EquationLayout& l, const SolutionMoments& m, int traits,
                                const std::vector<double>& meanVA) {
  return Table(l, m, traits, meanVA);
}

void WriteSolutionsFile(const std::string& path, const std::string& table) {
  WriteFileAtomically(path, table);
}
