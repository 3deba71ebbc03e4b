/*
 * Sets up a chain's multi-trait work once, grouping records by their pattern of observed traits,
 * and inverts R0, G0 and P0 for each sweep.
 */
#include "sampler/trait_sweep.h"

#include <algorithm>

#include "io/user_error.h"

TraitWork MakeTraitWork(const ModelInputs& in, const std::vector<double>& dataDiagonal,
                        const std::vector<double>& inverseDiagonal) {
  const DataRecords& rec = *in.records;
  TraitWork w;
  w.traits = rec.traits;
  const std::size_t n = std::size_t(w.traits);
  w.y = rec.traitObservations;
  w.rhs.assign((std::size_t(in.layout->neq) + 1) * n, 0.0);
  w.dataDiagonal = dataDiagonal;
  w.inverseDiagonal = inverseDiagonal;
  for (int t = 0; t < w.traits; ++t) w.bound[std::size_t(t)] = rec.traitBounds[std::size_t(t)];
  // Mask of every trait; a shift by 32 would be undefined, so 32 is special-cased. Example: 3
  // traits give 0b111.
  const TraitPattern all = w.traits == 32 ? ~0u : (1u << w.traits) - 1u;
  w.patternOf.assign(std::size_t(in.ndata) + 1, -1);
  for (std::int32_t k = 1; k <= in.ndata; ++k) {
    const TraitPattern observed = rec.observedTraits[std::size_t(k)];
    if (observed == all) continue;
    const auto found = std::find_if(w.patterns.begin(), w.patterns.end(),
                                    [&](const MissingPattern& p) { return p.observed == observed; });
    // The index is taken before push_back, so a new pattern gets the old size. Example: the first
    // incomplete record gets 0.
    w.patternOf[std::size_t(k)] = std::int32_t(found - w.patterns.begin());
    if (found == w.patterns.end()) w.patterns.push_back(MakeMissingPattern(observed, w.traits));
  }
  return w;
}

TraitInverses InvertCovariances(const TraitCovariances& c) {
  const auto invert = [](const TraitMatrix& m, const char* what) {
    TraitMatrix l;
    // Stops the run, naming the matrix, when its Cholesky pivot is not positive and finite.
    if (!CholeskyLower(m, l)) InternalError(std::string(what) + " is not positive definite");
    return InverseFromCholesky(l);
  };
  return TraitInverses{invert(c.r0, "R0"), invert(c.g0, "G0"), invert(c.p0, "P0")};
}
