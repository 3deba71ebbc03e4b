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
  double columns = 0.0;
  for (const EffectShape& f : m.effects) columns += EffectColumns(f);
  e.equations = 1.0 + columns + double(m.ncov) + nped + nanimdata;
  const double common = AnimalElements(m);
  // With effect coding each effect's last level adds its long rows, and
  // its own block is full (the elements kept as one value, visited all the
  // same).
  double extra = 0.0;
  for (std::size_t k = 0; k < m.effects.size(); ++k) {
    const double c = EffectColumns(m.effects[k]);
    extra += LastLevelElements(m, k) + c * (c - 1.0);
  }
  e.referenceElements = common;
  e.effectElements = common + extra;
  const double fixed = kEquationSeconds * e.equations + kRecordSeconds * ndata;
  e.referenceSeconds = fixed + kElementSeconds * e.referenceElements;
  e.effectSeconds = fixed + kElementSeconds * e.effectElements;
  return e;
}
