/*
 * Builds the message for a position whose draws kept leaving the bound. It gives the position's
 * name and number, the rejection count, the conditional mean and standard deviation, and the
 * bound, then adds a remedy chosen by the kind of position.
 */
#include "report/endless_rejection.h"

#include "io/number_format.h"
#include "model/equation_names.h"

namespace {

// What brings the conditional distribution of this kind of equation back
// inside the bound.
std::string Remedy(const EquationLayout& l, std::int32_t position) {
  if (position == MeanPosition()) {
    return "shift the observations (add a constant to each) so that their mean lies well inside the bound, or rescale "
           "them";
  }
  // The covariates take the last ncov positions of the fixed part: with nfixcol 12 and ncov 2,
  // these are positions 11 and 12.
  if (position > l.nfixcol - l.ncov && position <= l.nfixcol) {
    return "rescale the covariate (for example express it in larger or smaller units) so that its coefficient lies "
           "well inside the bound";
  }
  // Any other position falls back to rescaling the observations.
  return "rescale the observations (multiply each by a constant) so that their standard deviation is near 1";
}

}  // namespace

std::string EndlessRejectionMessage(const EquationLayout& layout, const EndlessRejection& r) {
  return "the draws of " + EquationName(layout, r.position) + " (equation " + std::to_string(r.position) +
         ") fell outside the bound on the effects " + std::to_string(kMaxConsecutiveRejections) +
         " times in a row (conditional mean " + ExactReal(r.mean) + ", standard deviation " + ExactReal(r.sd) +
         ", bound -" + ExactReal(r.bound) + " .. " + ExactReal(r.bound) +
         ", the mean of the observations plus 10 standard deviations), so the chain cannot go on; " +
         Remedy(layout, r.position);
}
