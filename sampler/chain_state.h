#pragma once
// A chain's state: the one value a chain advances, a checkpoint saves and a
// resume restores, whole. A new per-chain quantity is a field here (and a
// word of the checkpoint's layout in driver/checkpoint.cc); the snapshot of
// a checkpoint and a resume copy the struct as one value, never field by
// field.
//
// Where things live in the run: a chain's state here; where it starts and
// which numbers it draws in ChainPlan (driver/chain_plan.h); its files in
// ChainRun (driver/chains.h); what every chain shares read-only in the
// engine (sampler/sparse_engine.h, sampler/dense_engine.h), and what one
// chain writes while it sweeps in its view of the engine (SparseChain,
// DenseChain). A new model term goes in the layout, the engines' kernels
// and the sweeps; a new per-chain unknown in the solution vector it
// advances.
#include <array>
#include <cstdint>
#include <vector>

#include "model/storage.h"
#include "sampler/model_inputs.h"
#include "sampler/solution_moments.h"
#include "sampler/trait_covariances.h"

// The variances of the saved cycles, added up in the order of the cycles.
struct ChainSums {
  double sumVE = 0.0;
  double sumVA = 0.0;
  double sumVPe = 0.0;
  std::vector<double> sumVef = {};  // per random effect, as VarianceComponents::vef
};

struct ChainState {
  std::int32_t cycle = 0;        // cycles done
  VarianceComponents vc;         // as the last sweep left them
  std::vector<double> solution;  // b, 1 .. neq
  std::vector<double> report;    // 1 .. nrep
  ChainSums sums;
  SolutionMoments moments;  // of the solutions of the saved cycles
  SamplerStats stats;
  // The generator's state after the numbers taken, as four words, and how
  // many it took (see sampler/generator_words.h); set at every cycle's end.
  std::array<std::uint64_t, 4> generator{};
  std::uint64_t consumed = 0;
  // With several traits (--traits T): R0, G0 and P0 as the last sweep left
  // them and their sums over the saved cycles (vc and sums are unused); the
  // solution holds the effects trait by trait, x[i * T + t], the report the
  // traits' report vectors one after the other, the moments those of x.
  // Empty matrices for one trait.
  TraitCovariances covariances;
  TraitCovariances covarianceSums;
};

// A chain with T traits before its first cycle: zero effects, `start`
// covariances.
inline ChainState StartingTraitChainState(const DerivedCounts& counts, const TraitCovariances& start) {
  const int traits = TraitsOf(start);
  ChainState state;
  state.covariances = start;
  state.covarianceSums = TraitCovariances{ZeroTraitMatrix(traits), ZeroTraitMatrix(traits), ZeroTraitMatrix(traits)};
  state.solution = std::vector<double>((std::size_t(counts.neq) + 1) * std::size_t(traits), 0.0);
  state.report = std::vector<double>(std::size_t(counts.nrep) * std::size_t(traits) + 1, 0.0);
  state.moments = MakeSolutionMoments((counts.neq + 1) * traits - 1);
  return state;
}

// A chain before its first cycle: zero solutions, `start` variances.
inline ChainState StartingChainState(const DerivedCounts& counts, const VarianceComponents& start) {
  ChainState state;
  state.vc = start;
  state.sums.sumVef.assign(start.vef.size(), 0.0);
  state.solution = MakeVector(counts.neq);
  state.report = MakeVector(counts.nrep);
  state.moments = MakeSolutionMoments(counts.neq);
  return state;
}
