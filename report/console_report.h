#pragma once
// The end-of-run summary on the console.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sampler/chain.h"

// Seven lines: the posterior means of VE, VA and VPe over the saved samples
// ("no saved samples" when there are none), then the sweeps run, the
// burn-in sweeps, the saved samples and the lag. With random effects
// (`randomEffects`, their numbers in the order of the sums) the mean of
// each one's variance follows VPe's, as " vef<K>= ".
void WriteSummary(std::ostream& out, const ChainSums& sums, const DerivedCounts& counts, std::int32_t lag,
                  const std::vector<std::int32_t>& randomEffects = {});

// Its last four lines: the sweeps run, the burn-in sweeps, the saved samples
// and the lag.
void WriteChainLengths(std::ostream& out, const DerivedCounts& counts, std::int32_t lag);
