#pragma once
// The data part of the mixed model equations and the inverse relationship
// matrix built straight into row storage, without a dense matrix. Every
// element holds exactly the double the dense assembly gives it: each one
// receives the same contributions in the same record order, and only the
// terms that add an exact zero are left out.
#include <vector>

#include "model/equation_layout.h"
#include "model/pedigree.h"
#include "model/run_settings.h"
#include "model/sparse_rows.h"
#include "model/storage.h"

struct SparseEquations {
  SparseRows design;      // ndata rows; the non-zero columns 2 .. nfixcol of X
  SparseRows c;           // neq rows, both triangles, except as levelBlock says
  // Per fixed effect 1 .. nfix: the value of every off-diagonal element of
  // the effect's own block of C, the number of records at its last level
  // (each has -1 in every column of the effect). These elements are all
  // equal and not stored in c.
  std::vector<double> levelBlock;
  std::vector<double> r;  // 1 .. neq
};

// The number of non-zero values of X (columns 2 .. nfixcol) the records code:
// the entries of SparseEquations::design.
std::int64_t CountDesignEntries(const RunSettings& settings, const EquationLayout& layout, const DataRecords& records);

SparseEquations AssembleSparseEquations(const RunSettings& settings, const EquationLayout& layout,
                                        const DataRecords& records);

// `inbreeding`: F by animal, or empty to ignore inbreeding. Each element sums
// its contributions in record order, as the dense build does, so the two
// agree to the last bit whatever the values.
SparseRows BuildSparseInverseRelationship(const std::vector<PedigreeRecord>& pedigree, std::int32_t nped,
                                          const std::vector<double>& inbreeding = {});
