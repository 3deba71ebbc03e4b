#pragma once
// A sweep that draws each recorded animal's additive and permanent
// environmental effects (a, pe) together from their bivariate full
// conditional. With few records per animal the two are strongly negatively
// correlated in the posterior (the records inform only their sum), which is
// what makes single-site updates of them, and so VA and VPe, move slowly.
//
// For animal k with equations p (additive) and q (permanent), and W the
// working coefficients, the pair given everything else is normal with
// precision M / VE, M = [W(p,p) W(p,q); W(q,p) W(q,q)], and mean M^-1 t,
// t the numerators of p and q without each other's term. It is drawn as
// pe from its marginal, N(t_q' / m_q, VE / m_q) with m_q = det M / W(p,p)
// and t_q' = t_q - W(q,p) t_p / W(p,p), then a given pe. A pair outside the
// effect bound is drawn again whole. Every other position is drawn as in the
// single-site sweep, in the same increasing order; the permanent rows of
// recorded animals are then skipped.
#include <cmath>
#include <cstdint>
#include <vector>

#include "sampler/engine_kernels.h"
#include "sampler/location_sweep.h"

// W(p, q) = the number of records of each animal with records (index k).
inline std::vector<double> RecordsPerAnimal(const ModelInputs& in) {
  std::vector<double> n(std::size_t(in.layout->nanimdata) + 1, 0.0);
  for (std::int32_t k = 1; k <= in.ndata; ++k) {
    const std::int32_t animal = in.records->animal[std::size_t(k)];
    if (animal >= 1 && animal <= in.layout->nanimdata) n[std::size_t(animal)] += 1.0;
  }
  return n;
}

template <EngineKernels Engine, typename Generator>
void SampleLocationEffectsJointly(const ModelInputs& in, const VarianceComponents& vc, Engine& engine,
                                  std::vector<double>& b, Generator& generator, SamplerStats& stats,
                                  const std::vector<double>& recordsPerAnimal) {
  StartSweep(engine, vc);
  const std::vector<double>& r = *in.rhs;
  const double bound = in.effectBound;
  const EquationLayout& l = *in.layout;
  const std::int32_t pairsEnd = l.nfixcol + l.nanimdata;  // last additive row with a permanent partner
  const std::int32_t permanentBegin = l.nfixcol + l.nped + 1;
  const std::int32_t permanentEnd = l.nfixcol + l.nped + l.nanimdata;
  const auto drawSingle = [&](std::int32_t i) { DrawPosition(engine, r, vc.ve, bound, b, generator, stats, i); };
  for (std::int32_t i = 1; i <= l.neq; ++i) {
    if (i >= permanentBegin && i <= permanentEnd) continue;  // drawn with its pair
    if (i <= l.nfixcol || i > pairsEnd) {
      drawSingle(i);
      continue;
    }
    const std::int32_t p = i, q = i + l.nped;
    const double wpq = recordsPerAnimal[std::size_t(i - l.nfixcol)];
    if (wpq == 0.0) {
      drawSingle(p);
      drawSingle(q);
      continue;
    }
    const double tp = ConditionalNumerator(engine, r, b, p) + wpq * b[q];
    const double tq = ConditionalNumerator(engine, r, b, q) + wpq * b[p];
    const double wpp = WorkingDiagonal(engine, p);
    const double wqq = WorkingDiagonal(engine, q);
    const double mq = wqq - wpq * wpq / wpp;  // the precision of pe with a integrated out, times VE
    const double meanQ = (tq - wpq * tp / wpp) / mq;
    const double sdQ = std::sqrt(vc.ve / mq);
    const double sdP = std::sqrt(vc.ve / wpp);
    std::int64_t rejections = 0;
    for (;;) {
      const double pe = meanQ + sdQ * XNOR(generator);
      const double a = (tp - wpq * pe) / wpp + sdP * XNOR(generator);
      if (-bound <= pe && pe <= bound && -bound <= a && a <= bound) {
        b[p] = a;
        b[q] = pe;
        break;
      }
      ++stats.rejectedAttempts;
      if (++rejections == kMaxConsecutiveRejections) ThrowEndlessRejection(p, (tp - wpq * meanQ) / wpp, sdP, bound);
    }
  }
}
