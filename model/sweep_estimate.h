#pragma once
// How long a sweep of the sparse engine takes for a model of a given shape,
// estimated before the equations are built, with each coding of the fixed
// effects (model/fixed_coding.h); for repgibbs-prep, which advises the
// coding and the generator of the chain it prepares.
#include <cstdint>

#include "model/memory_estimate.h"

struct SweepEstimate {
  double equations = 0.0;         // positions drawn per sweep
  double effectElements = 0.0;    // elements of W's rows visited per sweep with effect coding
  double referenceElements = 0.0;  // the same with reference coding
  double effectSeconds = 0.0;     // CPU seconds of a sweep with effect coding
  double referenceSeconds = 0.0;  // the same with reference coding
};

// A record at an effect's last level meets every column of the effect with
// effect coding: its animal's rows and the effect's rows run across all of
// them, and the effect's own block is full (columns^2 elements, visited in
// every sweep). With reference coding none of that exists. The seconds are
// a per-equation and a per-element cost measured with bench/herd_book_bench
// on one machine: a guide to the order of magnitude, not a promise.
SweepEstimate EstimateSweep(const ModelShape& shape);
