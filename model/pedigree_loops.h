#pragma once
// Animals that are their own ancestors, found the same way for repgibbs and
// repgibbs-prep: a depth-first walk from offspring to parents that reports
// every parent already on the walk's path.
#include <cstddef>
#include <cstdint>
#include <vector>

// sire[a], dam[a]: the parents of animal a (`unknown` for none); every
// other value indexes sire and dam. The walk starts from `starts` in order,
// sire before dam. Each loop is reported as the animals from the repeated
// parent down the path to its offspring, then the repeated parent again
// (offspring -> parent order: {A, B, A} is A, whose parent B has parent A;
// {A, A} is an animal that is its own parent). At most `maxLoops` loops are
// returned.
std::vector<std::vector<std::uint32_t>> FindAncestorLoops(const std::vector<std::uint32_t>& sire,
                                                         const std::vector<std::uint32_t>& dam,
                                                         std::uint32_t unknown,
                                                         const std::vector<std::uint32_t>& starts,
                                                         std::size_t maxLoops);
