#pragma once
// The checkpoint of a run, "checkpoint.repgibbs" beside "Results.txt": the
// whole state of every chain at the end of one of its cycles (solution
// vector, report vector, variances, generator state, sums, the moments for
// "Solutions.txt", and how much of its results file was written), after a
// header that names what the run was (version, options that shape the chain,
// answers, and the size and SHA-256 of data.txt and pedi.txt). --resume
// continues from it and gives the files an uninterrupted run gives; a
// checkpoint of another run is refused, naming the difference.
//
// Layout: the text line "repgibbs checkpoint 3" (3: the variances of random
// effects and their sums, a vector each after VPe), the identity as
// "name<TAB>value" lines, the line "state", then the chains in binary
// (little-endian 64-bit integers and doubles by their bits; each chain ends
// with the SHA-256 of the part of its results file it counts), then the
// line "sha256 <digest of everything before it>". It is written to
// "checkpoint.repgibbs.partial" and renamed into place, so a run killed
// while writing leaves the previous checkpoint whole; a checkpoint whose
// digest does not match, or whose state does not fit the run and its files,
// is refused before any file changes.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "formats/run_folder.h"  // kCheckpointFileName
#include "model/run_settings.h"
#include "sampler/chain_state.h"

// One chain as a checkpoint keeps it: its whole state and how much of its
// results file was written (the header and whole rows).
struct ChainSnapshot {
  ChainState chain;
  std::uint64_t resultsBytes = 0;
  std::int64_t resultsRows = 0;
  std::string resultsSha256;  // of those resultsBytes
};

// What a checkpoint belongs to, as ordered (name, value) pairs.
using CheckpointIdentity = std::vector<std::pair<std::string, std::string>>;

struct Checkpoint {
  CheckpointIdentity identity;
  std::vector<ChainSnapshot> chains;
};

std::string CheckpointBytes(const CheckpointIdentity& identity, const std::vector<ChainSnapshot>& chains);

// Writes whole or not at all (UserError naming the file when it cannot).
void WriteCheckpoint(const std::string& path, const CheckpointIdentity& identity,
                     const std::vector<ChainSnapshot>& chains);

// UserError naming the file when it is missing, not a checkpoint or damaged.
Checkpoint ReadCheckpoint(const std::string& path);

// "" when the two are the same run; otherwise the first difference, as
// "its chain length is 60000, this run's is 2000".
std::string IdentityDifference(const CheckpointIdentity& saved, const CheckpointIdentity& now);

// What a checkpoint must agree on with the run that resumes it: the
// program, everything that shapes the chains, the answers and the inputs
// (read from `options.directory`). Progress, checkpoint options and the
// engine do not change a chain.
CheckpointIdentity IdentityOf(const RunOptions& options, const RunSettings& settings);

// The chains of the checkpoint at `path`, when it is this run's (`identity`),
// fits its model (one state per chain, cycles within the chain, rows,
// saved samples and results bytes as the cycle implies with results files
// that start with `header`) and every chain's results file still holds
// what the checkpoint saw written; UserError naming what does not fit
// otherwise. Nothing is changed.
std::vector<ChainSnapshot> ResumableChains(const std::string& path, const CheckpointIdentity& identity,
                                           const DerivedCounts& counts, const RunOptions& options,
                                           const std::string& header);
