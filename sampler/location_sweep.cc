/*
 * Throws the position's EndlessRejection, with the distribution it kept rejecting.
 */
#include "sampler/location_sweep.h"

void ThrowEndlessRejection(std::int32_t position, double mean, double sd, double bound) {
  throw EndlessRejection{position, mean, sd, bound};
}
