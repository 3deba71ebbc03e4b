#pragma once
// Draws of VE, VA and VPe, then of the variance of each random effect in
// increasing effect number, in that order, each from its scaled inverse
// chi-square full conditional: under the default flat prior a sum of squares
// S over n elements gives the scale S / (n - 2) with n - 2 degrees of
// freedom; a scaled inverse chi-square prior adds to both
// (sampler/variance_priors.h).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "sampler/deviates.h"
#include "sampler/model_inputs.h"
#include "sampler/variance_priors.h"

// Residual sum of squares over the records in file order; per record
// e = y - b(1) - b(p) - b(q) - X(k, 2) b(2) - ... - X(k, nfixcol) b(nfixcol).
// The records are taken in batches, so that an engine can code their fixed
// parts together (SubtractFixedParts); each e is formed in the order above.
template <typename Engine>
double ResidualSumOfSquares(const ModelInputs& in, const Engine& engine, const std::vector<double>& b) {
  constexpr std::int32_t kBatch = 256;
  const DataRecords& rec = *in.records;
  double e[kBatch];
  double se = 0.0;
  for (std::int32_t first = 1; first <= in.ndata; first += kBatch) {
    const std::int32_t count = std::min(kBatch, in.ndata - first + 1);
    for (std::int32_t t = 0; t < count; ++t) {
      const std::int32_t k = first + t;
      double x = rec.observation[k] - b[1];
      x = x - b[AdditivePositionOf(*in.layout, rec, k)];
      x = x - b[PermanentPositionOf(*in.layout, rec, k)];
      e[t] = x;
    }
    SubtractFixedParts(engine, first, count, b, e);
    for (std::int32_t t = 0; t < count; ++t) se = se + e[t] * e[t];
  }
  return se;
}

// a' A^-1 a with a(i) = b(nfixcol + i), summed row by row.
template <typename Engine>
double AdditiveQuadraticForm(const ModelInputs& in, const Engine& engine, const std::vector<double>& b) {
  double qa = 0.0;
  for (std::int32_t i = 1; i <= in.layout->nped; ++i) qa = AddQuadraticRow(engine, b, i, qa);
  return qa;
}

inline double PermanentSumOfSquares(const ModelInputs& in, const std::vector<double>& b) {
  const std::int32_t first = in.layout->nfixcol + in.layout->nped;
  double sp = 0.0;
  for (std::int32_t k = 1; k <= in.layout->nanimdata; ++k) sp = sp + b[first + k] * b[first + k];
  return sp;
}

// The sum of squares of the levels of random effect `effect`, b(first) ..
// b(first + L - 1) in increasing order.
inline double RandomEffectSumOfSquares(const EquationLayout& l, std::int32_t effect, const std::vector<double>& b) {
  const std::int32_t first = l.firstColumn[std::size_t(effect)];
  double s = 0.0;
  for (std::int32_t m = 0; m < l.levelColumns[std::size_t(effect)]; ++m) {
    s = s + b[std::size_t(first + m)] * b[std::size_t(first + m)];
  }
  return s;
}

template <typename Engine, typename Generator>
void SampleVarianceComponents(const ModelInputs& in, const Engine& engine, const std::vector<double>& b,
                              VarianceComponents& vc, Generator& generator) {
  const double se = ResidualSumOfSquares(in, engine, b);
  const ChiSquareParameters e = FullConditional(se, in.ndata, in.choices.priors.ve);
  CHIN(e.scale, e.nu, generator, vc.ve);

  const double qa = AdditiveQuadraticForm(in, engine, b);
  const ChiSquareParameters a = FullConditional(qa, in.layout->nped, in.choices.priors.va);
  CHIN(a.scale, a.nu, generator, vc.va);

  const double sp = PermanentSumOfSquares(in, b);
  const ChiSquareParameters p = FullConditional(sp, in.layout->nanimdata, in.choices.priors.vpe);
  CHIN(p.scale, p.nu, generator, vc.vpe);

  const EquationLayout& l = *in.layout;
  for (std::size_t r = 0; r < l.randomEffects.size(); ++r) {
    const std::int32_t effect = l.randomEffects[r];
    const double s = RandomEffectSumOfSquares(l, effect, b);
    const ChiSquareParameters f =
        FullConditional(s, l.levelColumns[std::size_t(effect)], PriorOfRandomEffect(in.choices.priors, effect));
    CHIN(f.scale, f.nu, generator, vc.vef[r]);
  }
}
