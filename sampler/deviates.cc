/*
 * Gives the value a standard normal exceeds with probability p.
 */
#include "sampler/deviates.h"

double XNORMD(double p) {
  const double t = std::sqrt(std::log(1.0 / (p * p)));
  return t - TailQuantileCorrection(t);
}
