#pragma once
// The files of the chains of one run, side by side in its directory: chain 1
// writes "Results.txt" and "Solutions.txt" (the single chain's files), chain
// k > 1 "Results.chain<k>.txt" and "Solutions.chain<k>.txt". repgibbs writes
// them; repgibbs-summary finds every chain of a run from its directory.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The stems of the chains' files.
inline constexpr const char* kResultsStem = "Results";
inline constexpr const char* kSolutionsStem = "Solutions";

// "Results.txt" for chain 1, "Results.chain<k>.txt" otherwise; the same for
// "Solutions".
std::string ChainFileName(const std::string& stem, std::int32_t chain);

// The chain number of a file name "<stem>.chain<k>.txt" (k >= 2), or 0.
std::int32_t ChainOfFileName(const std::string& stem, const std::string& name);

// The chain files "<stem>.chain<k>.txt" in `directory`, sorted by k.
std::vector<std::filesystem::path> OtherChainFiles(const std::filesystem::path& directory, const std::string& stem);
