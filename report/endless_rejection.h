#pragma once
// The message that stops a run whose draws of one position keep falling
// outside the bound on the effects.
#include <string>

#include "model/equation_layout.h"
#include "sampler/location_sweep.h"

std::string EndlessRejectionMessage(const EquationLayout& layout, const EndlessRejection& rejection);
