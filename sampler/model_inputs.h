#pragma once
// What the sampler reads of the model, whatever engine stores the matrices:
// the right-hand side, the records and the layout. Views only; the run owns
// the storage.
#include <cstdint>
#include <vector>

#include "model/equation_layout.h"
#include "model/storage.h"
#include "sampler/covariance_priors.h"
#include "sampler/sampler_kind.h"
#include "sampler/variance_priors.h"

// The opt-in choices of the chain; the defaults give the default chain.
struct SamplingChoices {
  VariancePriors priors;  // flat unless given
  SamplerKind sampler = SamplerKind::kSingleSite;
  CovariancePriors covariancePriors;  // of R0, G0 and P0 with several traits, resolved (every slot filled)
};

struct ModelInputs {
  const EquationLayout* layout = nullptr;
  const std::vector<double>* rhs = nullptr;  // r, 1 .. neq
  const DataRecords* records = nullptr;
  std::int32_t ndata = 0;
  double effectBound = 0.0;
  SamplingChoices choices;
};

// The views of one model, the effect bound taken from its records.
inline ModelInputs MakeModelInputs(const EquationLayout& layout, const std::vector<double>& rhs,
                                   const DataRecords& records, std::int32_t ndata, SamplingChoices choices = {}) {
  return ModelInputs{&layout, &rhs, &records, ndata, records.effectBound, choices};
}

struct VarianceComponents {
  double ve = 3.0;   // residual
  double va = 1.0;   // additive genetic
  double vpe = 1.0;  // permanent environmental
  // The variances of the random effects, in the order of the layout's
  // randomEffects (empty when every effect is fixed).
  std::vector<double> vef = {};
};

// Counts kept for diagnostics; they never influence the chain.
struct SamplerStats {
  std::int64_t rejectedAttempts = 0;  // draws outside the effect bound, drawn again
};
