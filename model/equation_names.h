#pragma once
// Names of equation positions as a user knows them: the overall mean, a level
// of a fixed or random effect, a covariate, the additive or permanent
// environmental effect of an animal.
#include <cstdint>
#include <string>

#include "model/equation_layout.h"

// "the overall mean", "fixed effect 2 level 3" (or "random effect 2 level 3"
// when effect 2 is random), "covariate 1", "the additive genetic effect of
// animal 7", "the permanent environmental effect of animal 7".
std::string EquationName(const EquationLayout& layout, std::int32_t position);
