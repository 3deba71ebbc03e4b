#pragma once
// What the report of a preparation says about the chain it sets up: how
// long it would take with each coding of the fixed effects when reference
// coding is much faster, and whether it would draw more numbers than the
// classic generator has; and the options its next: line adds for that.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/fixed_coding.h"
#include "model/memory_estimate.h"

namespace prep {

struct ChainAdvice {
  std::vector<std::pair<std::string, std::string>> rows;  // label and value of each report line
  std::string options;                                    // " --fixed-coding reference", ...; "" for none
};

// The coding the next: line runs the chain with: reference when a sweep
// with effect coding is estimated to take more than 3 times as long.
FixedCoding AdvisedCoding(const ModelShape& shape);

// Reference coding is advised when a sweep with effect coding is estimated
// to take more than 3 times as long; the long-period generator when
// `sweeps` sweeps would draw more than the classic generator's period.
ChainAdvice AdviseChain(const ModelShape& shape, std::int64_t sweeps);

}  // namespace prep
