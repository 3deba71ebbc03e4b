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
// Layout: the text line "repgibbs checkpoint 1", the identity as
// "name<TAB>value" lines, the line "state", then the chains in binary
// (little-endian 64-bit integers and doubles by their bits). It is written
// to "checkpoint.repgibbs.partial" and renamed into place, so a run killed
// while writing leaves the previous checkpoint whole.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/run_folder.h"  // kCheckpointFileName
#include "sampler/chain.h"
#include "sampler/model_inputs.h"

struct ChainSnapshot {
  std::int32_t cycle = 0;  // cycles done
  VarianceComponents vc;
  std::vector<double> solution, report;
  std::array<std::uint64_t, 4> generator{};  // the generator's state after the numbers taken
  std::uint64_t consumed = 0;                // numbers taken
  ChainSums sums;
  std::int64_t rejectedAttempts = 0;
  std::int64_t momentCount = 0;
  std::vector<double> mean, m2;   // the moments for "Solutions.txt"
  std::uint64_t resultsBytes = 0;  // of its results file, header and whole rows
  std::int64_t resultsRows = 0;
};

// What a checkpoint belongs to, as ordered (name, value) pairs.
using CheckpointIdentity = std::vector<std::pair<std::string, std::string>>;

struct Checkpoint {
  CheckpointIdentity identity;
  std::vector<ChainSnapshot> chains;
};

std::string CheckpointBytes(const CheckpointIdentity& identity, const std::vector<ChainSnapshot>& chains);

// Writes whole or not at all (RunError naming the file when it cannot).
void WriteCheckpoint(const std::string& path, const CheckpointIdentity& identity,
                     const std::vector<ChainSnapshot>& chains);

// RunError naming the file when it is missing, not a checkpoint or damaged.
Checkpoint ReadCheckpoint(const std::string& path);

// "" when the two are the same run; otherwise the first difference, as
// "its chain length is 60000, this run's is 2000".
std::string IdentityDifference(const CheckpointIdentity& saved, const CheckpointIdentity& now);
