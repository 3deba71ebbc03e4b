#pragma once
// Rank normalisation of draws, the first step of the split-R-hat of
// Vehtari et al. (2021).
#include <optional>
#include <span>
#include <vector>

#include "split_chains.h"
#include "working_buffer.h"

namespace summary {

// Quantile function of the standard normal distribution, accurate to about
// 1e-15 for 0 < p < 1.
double NormalQuantile(double p);

// z_i = Phi^{-1}((r_i - 3/8) / (S + 1/4)), r_i the rank of draw i among all
// S draws of all chains, ties given their average rank (Vehtari et al. 2021,
// eq. 14; the offsets are Blom's 1958). Keeps the chain structure.
std::vector<std::vector<double>> RankNormalise(const std::vector<std::vector<double>>& chains);

// The same into `buffer`, which the views returned point into: the ranks
// are taken in it (12 bytes a draw) and the scores left at its start. With
// `foldAbout` the draws ranked are |x - foldAbout| (section 4.2: folded
// draws), computed as they are read.
ChainViews RankNormalise(std::span<const ChainView> chains, WorkingBuffer& buffer,
                         std::optional<double> foldAbout = std::nullopt);

}  // namespace summary
