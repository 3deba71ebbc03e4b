#pragma once
// Where the chains of one run start, and which random numbers each may use.
//
// Starting values: chain 1 starts where the single chain always has (VE 3,
// VA 1, VPe 1, every effect 0), so that it is the same chain. Chains 2, 3, ...
// start over-dispersed: each variance at either twice the variance s2 of the
// observations (high) or a twentieth of it (low), in the patterns
//   chain 2: VE high, VA low,  VPe low      chain 6: VE low,  VA low,  VPe high
//   chain 3: VE low,  VA high, VPe high     chain 7: VE high, VA high, VPe low
//   chain 4: VE low,  VA high, VPe low      chain 8: VE high, VA high, VPe high
//   chain 5: VE high, VA low,  VPe high     chain 9: VE low,  VA low,  VPe low
// and again from chain 10. The posterior of each component lies below s2 (the
// three add up to about s2), so the chains approach it from both sides, which
// is what R-hat needs to see a chain that has not yet forgotten its start.
//
// Random numbers: with the long-period generator chain k takes stream
// (first stream + k - 1), 2^128 numbers apart. With the classic generator
// chain k starts (k - 1) blocks of period / chains numbers after the seed, by
// exact jump-ahead; a chain is stopped before it would draw past its block,
// so no chain ever uses a number another chain uses.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sampler/model_inputs.h"

// The variance of each of `randomEffects` random effects starts at 1 in
// chain 1 and, in chains 2, 3, ..., high or low as VPe does.
//
// Chain 1: the single chain's start; chains 2.. as above.
VarianceComponents StartingVariances(std::int32_t chain, double observationVariance, std::size_t randomEffects = 0);

// The sample variance of y(1 .. n); 1 when it is not a positive number.
double ObservationVariance(std::span<const double> y, std::int32_t n);

// Numbers of the classic generator each of `chains` chains may draw.
std::uint64_t ClassicBlockLength(std::int32_t chains);

// The reason `chains` chains cannot run on disjoint blocks of the classic
// generator (empty when they can): a seed that is not a whole state, or a run
// whose bound on the draws of a chain (DrawBound) exceeds the block.
std::string ClassicBlocksProblem(std::int32_t chains, double seed, std::uint64_t estimatedDrawsPerChain);
