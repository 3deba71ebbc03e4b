#pragma once
// One Gibbs sweep over all location effects, written once for every engine.
// Each position i = 1 .. neq, in increasing order, is drawn from its full
// conditional normal distribution: mean t / W(i, i) (a Gauss-Seidel step),
// standard deviation sqrt(VE / W(i, i)), truncated to [-bound, bound].
#include <cmath>
#include <cstdint>
#include <vector>

#include "sampler/deviates.h"
#include "sampler/engine_kernels.h"
#include "sampler/model_inputs.h"

// Consecutive draws outside the bound after which a position is given up.
// A position accepting a draw with probability p meets this many rejections
// in a row with probability (1 - p)^10^7: for p = 10^-5 that is e^-100, so a
// run that can finish never meets it. A position with p below 10^-6 needs a
// million draws per sweep, over a quarter of an hour per 60 000 sweeps for
// that position alone, and its chain would not move; such a run is stopped
// after about a tenth of a second of drawing instead of running without end.
inline constexpr std::int64_t kMaxConsecutiveRejections = 10'000'000;

// Thrown when the draws of one position keep falling outside the bound: the
// position and the conditional distribution it was drawn from.
struct EndlessRejection {
  std::int32_t position = 0;
  double mean = 0.0;
  double sd = 0.0;
  double bound = 0.0;
};

[[noreturn]] void ThrowEndlessRejection(std::int32_t position, double mean, double sd, double bound);

// Draws again until a value lies inside the bound; kept out of line, so
// that the sweep's common path (the first draw accepted) carries no counter.
template <typename Generator>
[[gnu::noinline]] double RedrawInsideBound(double mean, double sd, double bound, Generator& generator,
                                           SamplerStats& stats, std::int32_t i) {
  std::int64_t rejections = 1;
  ++stats.rejectedAttempts;
  double value = mean + sd * XNOR(generator);
  while (!(-bound <= value && value <= bound)) {
    ++stats.rejectedAttempts;
    if (++rejections == kMaxConsecutiveRejections) ThrowEndlessRejection(i, mean, sd, bound);
    value = mean + sd * XNOR(generator);
  }
  return value;
}

// A draw from the full conditional of position i, N(t / diagonal,
// ve / diagonal) truncated to [-bound, bound], given its numerator t and the
// diagonal W(i, i).
template <typename Generator>
inline double DrawConditional(double t, double diagonal, double ve, double bound, Generator& generator,
                              SamplerStats& stats, std::int32_t i) {
  const double mean = t / diagonal;
  const double sd = std::sqrt(ve / diagonal);
  // A value outside the bound is drawn again from the same conditional
  // distribution: rejection sampling of the truncated normal.
  // A position that keeps rejecting is given up (see RedrawInsideBound).
  double value = mean + sd * XNOR(generator);
  if (!(-bound <= value && value <= bound)) [[unlikely]] {
    value = RedrawInsideBound(mean, sd, bound, generator, stats, i);
  }
  return value;
}

// Draws position i from its full conditional given the current b.
template <EngineKernels Engine, typename Generator>
inline void DrawPosition(const Engine& engine, const std::vector<double>& r, double ve, double bound,
                         std::vector<double>& b, Generator& generator, SamplerStats& stats, std::int32_t i) {
  const double t = ConditionalNumerator(engine, r, b, i);
  b[i] = DrawConditional(t, WorkingDiagonal(engine, i), ve, bound, generator, stats, i);
}

// Draws positions first .. last, all in block kBlock, in increasing order.
// Kept out of line: inlined into the chain's loop, the row loop shared the
// registers with everything the chain keeps live and reloaded its pointers
// from the stack inside the innermost loop.
template <EquationBlock kBlock, EngineKernels Engine, typename Generator>
[[gnu::noinline]] void DrawBlock(const Engine& engine, const std::vector<double>& r, double ve, double bound,
                                 std::vector<double>& b, Generator& generator, SamplerStats& stats, std::int32_t first,
                                 std::int32_t last) {
  for (std::int32_t i = first; i <= last; ++i) {
    const double t = ConditionalNumerator(engine, r, b, i, RowIn<kBlock>{});
    b[i] = DrawConditional(t, WorkingDiagonal(engine, i, RowIn<kBlock>{}), ve, bound, generator, stats, i);
  }
}

// Every sweep, single-site or joint, uses the ratios and VE current when it
// starts: W is rebuilt with lambdaA = VE / VA, lambdaP = VE / VPe and, for
// each random effect r, VE / V(r) on the diagonal of its levels.
template <EngineKernels Engine>
void StartSweep(Engine& engine, const VarianceComponents& vc) {
  if (vc.vef.empty()) {
    RebuildWorkingCoefficients(engine, vc.ve / vc.va, vc.ve / vc.vpe);
    return;
  }
  // Kept from sweep to sweep (one per chain's thread), so that a sweep
  // allocates nothing.
  thread_local std::vector<double> lambdaRandom;
  lambdaRandom.resize(vc.vef.size());
  for (std::size_t r = 0; r < vc.vef.size(); ++r) lambdaRandom[r] = vc.ve / vc.vef[r];
  RebuildWorkingCoefficients(engine, vc.ve / vc.va, vc.ve / vc.vpe, lambdaRandom);
}

template <EngineKernels Engine, typename Generator>
void SampleLocationEffects(const ModelInputs& in, const VarianceComponents& vc, Engine& engine, std::vector<double>& b,
                           Generator& generator, SamplerStats& stats) {
  StartSweep(engine, vc);
  const std::vector<double>& r = *in.rhs;
  const double bound = in.effectBound;
  const EquationLayout& l = *in.layout;
  // Positions 1 .. neq in increasing order, block by block.
  DrawBlock<EquationBlock::kFixed>(engine, r, vc.ve, bound, b, generator, stats, 1, l.nfixcol);
  DrawBlock<EquationBlock::kAdditive>(engine, r, vc.ve, bound, b, generator, stats, l.nfixcol + 1, l.nfixcol + l.nped);
  DrawBlock<EquationBlock::kPermanent>(engine, r, vc.ve, bound, b, generator, stats, l.nfixcol + l.nped + 1, l.neq);
}
