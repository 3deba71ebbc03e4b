#pragma once
// Coding of the fixed part of each record and assembly of the data part of
// the mixed model equations, C = W'W and r = W'y with W = [X | Z | Zpe].
#include "driver/equation_layout.h"
#include "driver/run_settings.h"
#include "driver/storage.h"

// Fills row[1 .. nfixcol] with the coded fixed part of record i: 1 for the
// mean; for each effect, +1 in the column of the record's level, -1 in every
// column of the effect when the record has its last level, 0 for a level
// outside 1 .. nlev; then the covariates minus their means.
void CodeDesignRow(const RunSettings& settings, const EquationLayout& layout, const DataRecords& records,
                   std::int32_t i, double* row);

// Codes the design matrix and accumulates C and r record by record in file
// order, then copies the additive genetic rows and columns of the animals
// with records into their permanent environmental rows and columns.
void AssembleEquations(const RunSettings& settings, const EquationLayout& layout, const DataRecords& records,
                       DenseMatrix& design, MixedModelEquations& mme);
