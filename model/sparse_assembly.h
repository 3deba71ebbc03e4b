#pragma once
// The data part of the mixed model equations and the inverse relationship
// matrix, built straight into the row storage the sparse engine sweeps, with
// no dense matrix and no intermediate copy of a row. Every element holds
// exactly the double the dense assembly gives it: each one receives the same
// contributions in the same record order, and only the terms that add an
// exact zero are left out.
//
// The rows are counted first (how many entries each will hold), then
// storage of exactly that size is taken and every row is written in place,
// once. Both passes run over the animals in parallel parts (model/
// parallel_parts.h); each element is summed by one part in record order, so
// the result does not depend on the number of threads.
#include <cstdint>
#include <functional>
#include <vector>

#include "model/equation_layout.h"
#include "model/load_model.h"
#include "model/pedigree.h"
#include "model/sparse_rows.h"

struct SparseEquations {
  // The elements of W = C + lambdaA A^-1 + lambdaP I off its diagonal that
  // are not zero, neq rows: in the additive block (where C is +0 off the
  // diagonal) A^-1's value, everywhere else C's. A fixed row's row holds
  // first the fixed columns, then the additive and the permanent
  // environmental columns of the animals whose records meet it; an additive
  // row its animal's fixed columns, then A^-1's, then its own permanent
  // environmental column; a permanent environmental row its animal's fixed
  // columns, then its own additive column. The off-diagonal elements of a
  // fixed effect's own block are not stored (levelBlock).
  SparseRows rows;
  std::vector<double> r;                // 1 .. neq
  std::vector<double> dataDiagonal;     // C(i, i), i = 1 .. neq
  std::vector<double> inverseDiagonal;  // A^-1(a, a), a = 1 .. nped
  // Per fixed effect 1 .. nfix: the value of every off-diagonal element of
  // the effect's own block of C, the number of records at its last level
  // (each has -1 in every column of the effect). These elements are all
  // equal and not stored. With reference coding, 0 for every effect.
  std::vector<double> levelBlock;
};

// Called with the number of entries `rows` will hold once they are
// counted, before storage is taken for them (a memory check may stop the
// run there).
using BeforeAllocatingRows = std::function<void(std::int64_t entries)>;

// `inbreeding`: F by animal, or empty to ignore inbreeding. Each element of
// A^-1 sums its contributions in pedigree record order, as the dense build
// does, so the two agree to the last bit whatever the values. `parts`: the
// number of parts the animals are split into (0: as many as this machine
// runs at once, each of some length); the result is the same for any.
SparseEquations AssembleSparseEquations(const LoadedModel& model, const std::vector<double>& inbreeding = {},
                                        const BeforeAllocatingRows& beforeAllocating = nullptr, int parts = 0);

// A^-1 alone by rows, diagonal included (for checks and benchmarks), built
// row by row as the assembly builds the additive block.
SparseRows BuildSparseInverseRelationship(const std::vector<PedigreeRecord>& pedigree, std::int32_t nped,
                                          const std::vector<double>& inbreeding = {});
