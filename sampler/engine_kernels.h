#pragma once
// What the sweeps, the variance draws and the checks ask of an engine: the
// kernels every engine provides as free functions, found by argument lookup.
// The dense engine (DenseEngine) and a chain on the sparse engine
// (SparseChain) both satisfy it; the sweeps are written once against it.
#include <concepts>
#include <cstdint>
#include <vector>

// The blocks of the equations, in the order of their positions: the fixed
// part (mean, levels, covariates), the additive genetic effects and the
// permanent environmental effects. The sweep visits each block in a loop of
// its own and passes the block's tag to the row kernels, so an engine whose
// rows differ by block (the sparse engine) decides that once per block and
// not at every position of the sweep.
enum class EquationBlock { kFixed, kAdditive, kPermanent };
template <EquationBlock kBlock>
struct RowIn {};

template <typename Engine>
concept EngineKernels = requires(Engine& engine, const Engine& view, const std::vector<double>& r,
                                 const std::vector<double>& b, std::int32_t i, double x) {
  // The ratios lambdaA = VE/VA and lambdaP = VE/VPe of the sweep that starts,
  // and VE/V(r) of each random effect r (model/effect_kind.h) when it has any.
  RebuildWorkingCoefficients(engine, x, x);
  RebuildWorkingCoefficients(engine, x, x, b);
  // r(i) - sum over j != i of W(i, j) b(j), in increasing j.
  { ConditionalNumerator(view, r, b, i) } -> std::same_as<double>;
  // W(i, i).
  { WorkingDiagonal(view, i) } -> std::same_as<double>;
  // e - X(k, j) b(j) over the fixed columns j = 2 .. nfixcol of record k.
  { SubtractFixedPart(view, i, b, x) } -> std::same_as<double>;
  // q + sum over j of a(i) A^-1(i, j) a(j), one row of the quadratic form.
  { AddQuadraticRow(view, b, i, x) } -> std::same_as<double>;
  // C(i, i) and A^-1(a, a), for the checks before the chain.
  { DataDiagonal(view) } -> std::convertible_to<const std::vector<double>&>;
  { InverseDiagonal(view) } -> std::convertible_to<const std::vector<double>&>;
};

// e(t) - X(k, j) b(j) over the fixed columns of record k = first + t, for
// t = 0 .. count - 1: SubtractFixedPart record by record, unless the engine
// codes a batch of records faster in another order of the records (every
// record's own sum in the same order).
template <typename Engine>
void SubtractFixedParts(const Engine& engine, std::int32_t first, std::int32_t count, const std::vector<double>& b,
                        double* e) {
  for (std::int32_t t = 0; t < count; ++t) e[t] = SubtractFixedPart(engine, first + t, b, e[t]);
}

// An engine whose rows all take the same kernels has no use for the block;
// it provides the untagged kernels only.
template <typename Engine, EquationBlock kBlock>
double ConditionalNumerator(const Engine& engine, const std::vector<double>& r, const std::vector<double>& b,
                            std::int32_t i, RowIn<kBlock>) {
  return ConditionalNumerator(engine, r, b, i);
}
template <typename Engine, EquationBlock kBlock>
double WorkingDiagonal(const Engine& engine, std::int32_t i, RowIn<kBlock>) {
  return WorkingDiagonal(engine, i);
}
