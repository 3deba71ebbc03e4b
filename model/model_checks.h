#pragma once
// Checks, made once before the chain, that every conditional distribution
// the sweep draws from is defined.
#include <ostream>
#include <vector>

#include "model/equation_layout.h"
#include "model/run_settings.h"
#include "model/storage.h"

// Stops the run when the effect bound is not positive: no drawn value could
// then ever be accepted.
void CheckEffectBound(double effectBound);

// Stops the run when the observations cannot give a chain that ends: their
// sum or sum of squares overflows (the bound would not be a number), or their
// mean lies outside plus or minus the bound, so that the overall mean would
// never be accepted. Warns on `warnings` when they are all equal (nothing to
// partition) or their variance is so small that VE, VA and VPe print as
// 0.0000 in the 4-decimal "Results.txt".
void CheckObservations(const DataRecords& records, std::int32_t ndata, std::ostream& warnings);

// Stops the run, naming the covariate and its value, when a covariate has
// the same raw value in every record (decided from the values read: the
// centred column of such a covariate can come out as rounding noise instead
// of zeros).
void CheckCovariatesVary(const RunSettings& settings, const DataRecords& records);

// Stops the run, naming the equation, when its diagonal C(i, i) or its
// right-hand side r(i) is not finite: values whose squares or products
// overflow a double.
void CheckEquationsFinite(const EquationLayout& layout, const std::vector<double>& dataDiagonal,
                          const std::vector<double>& rhs);

// Warns on `warnings`, per effect, about declared levels that no record has:
// with such a level of a fixed effect the overall mean and the levels of
// that effect are not identified and the chain drifts; such a level of a
// random effect has nothing to learn from, yet counts in the degrees of
// freedom of the effect's variance.
void WarnEmptyLevels(const RunSettings& settings, const DataRecords& records, std::ostream& warnings);

// Warns on `warnings`, naming them, about animals with data (1 .. nanimdata)
// that no record has: their permanent environmental effects have nothing
// to learn from, yet count in the degrees of freedom of VPe.
void WarnAnimalsWithoutRecords(const RunSettings& settings, const DataRecords& records, std::ostream& warnings);

// Stops the run, naming the effect, when an equation would have a diagonal
// of zero in the sweep (its variance ratios are positive, so that happens
// only when the data part and the inverse relationship matrix both give 0):
// a covariate with the same value in every record, a fixed-effect column
// that no record informs, a pedigree animal without records that appears
// nowhere in the pedigree. (A random effect's levels have their variance
// ratio on the diagonal.) dataDiagonal is C(i, i), i = 1 .. neq;
// inverseDiagonal is A^-1(a, a), a = 1 .. nped.
void CheckEquationDiagonals(const RunSettings& settings, const EquationLayout& layout,
                            const std::vector<double>& dataDiagonal, const std::vector<double>& inverseDiagonal);

// With reference coding, stops the run at the first record whose level of a
// fixed effect lies outside 1 .. nlev, naming the record, the effect and the
// level: reference coding gives such a record the last level's 0 in every
// column, so the model would not be the effect-coded one the outputs are
// stated in (effect coding takes a level outside as "no level of this
// effect" and only warns, as both codings do for a random effect).
void CheckLevelsInRange(const RunSettings& settings, const EquationLayout& layout, const DataRecords& records);
