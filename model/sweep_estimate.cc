#include "model/sweep_estimate.h"

namespace {

// CPU seconds per drawn position (deviate, conditional mean and variance),
// per element of a row of W (a multiply-subtract with a load of b) and per
// record (its residual in the variance draws). Fitted to
// bench/herd_book_bench at 10^5 animals (CPU time per location sweep:
// 9.9 ms with reference coding and 668 ms with effect coding for 30 000
// herd-year-seasons and 6 parities, 905 M elements of W against 3.6 M).
constexpr double kEquationSeconds = 25e-9;
constexpr double kElementSeconds = 0.75e-9;
constexpr double kRecordSeconds = 10e-9;

}  // namespace

SweepEstimate EstimateSweep(const ModelShape& m) {
  SweepEstimate e;
  const double ndata = double(m.ndata), nped = double(m.nped), nanimdata = double(m.nanimdata);
  const double nfix = double(m.effects.size()), ncov = double(m.ncov);
  double columns = 0.0;
  for (const EffectShape& f : m.effects) columns += double(f.levels > 1 ? f.levels - 1 : 0);
  e.equations = 1.0 + columns + ncov + nped + nanimdata;
  // As the memory estimate counts them: A^-1 (about 5 entries per animal)
  // and the records' animals' fixed columns in their own rows and in the
  // fixed rows.
  const double common = 5.0 * nped + 4.0 * (nanimdata * (1.0 + ncov) + ndata * nfix);
  double extra = 0.0;
  for (std::size_t k = 0; k < m.effects.size(); ++k) {
    const EffectShape& f = m.effects[k];
    const double c = double(f.levels > 1 ? f.levels - 1 : 0);
    double cross = 0.0;
    for (std::size_t g = 0; g < m.effects.size(); ++g) {
      const double other = double(m.effects[g].levels > 1 ? m.effects[g].levels - 1 : 0);
      if (g != k) cross += (other < double(f.lastLevelRecords) ? other : double(f.lastLevelRecords)) * c;
    }
    extra += 4.0 * double(f.lastLevelAnimals) * c + 2.0 * cross + c * (c - 1.0);
  }
  e.referenceElements = common;
  e.effectElements = common + extra;
  const double fixed = kEquationSeconds * e.equations + kRecordSeconds * ndata;
  e.referenceSeconds = fixed + kElementSeconds * e.referenceElements;
  e.effectSeconds = fixed + kElementSeconds * e.effectElements;
  return e;
}
