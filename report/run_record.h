#pragma once
// "run.json" beside "Results.txt": what a run was (program version, options,
// generator, answers, the exact inputs by size and SHA-256, the preparation
// that made them) and how it went (status, times, speed). It is written at
// the start with status "running" and rewritten whole at the end
// ("finished", or "failed" with the message), each time atomically, so that
// a run that was killed is recognisable by its status. It never influences
// the chain or any other output.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/preparation_fingerprint.h"
#include "formats/run_record_reader.h"
#include "io/file_digest.h"
#include "sampler/variance_priors.h"

// The console answers, as given.
struct RecordedAnswers {
  std::int32_t ndata = 0, nped = 0, nanimdata = 0;
  std::vector<double> levels;  // one per fixed effect
  std::int32_t ncov = 0;
  double seed = 0.0;
  std::int32_t chainLength = 0, burnIn = 0, lag = 0;
};

// What "prep_fingerprint.txt" beside the inputs said, when there is one.
struct RecordedPreparation {
  bool present = false;  // the file exists
  std::string problem;   // why it could not be read; empty when it was
  PreparationFingerprint fingerprint;
  bool matchesInputs = false;  // its hashes are those of the files the run read
};

// One chain of the run: its file, its random numbers and its start.
struct RecordedChain {
  std::int32_t index = 1;
  std::string results;                  // "Results.txt", "Results.chain2.txt", ...
  std::optional<std::uint64_t> stream;  // long-period generator
  std::optional<double> firstState;     // classic generator: the chain's first state
  std::uint64_t drawLimit = 0;          // classic blocks: numbers the chain may draw (0: the whole period)
  double startVE = 0.0, startVA = 0.0, startVPe = 0.0;
  std::vector<double> startVef;  // per random effect, in the order of RunRecord::randomEffects
};

struct RunRecord {
  std::string status = "running";  // running, finished or failed
  std::string error;               // the message that stopped a failed run
  std::string version;
  std::vector<std::string> arguments;      // the command line after the program name
  std::optional<std::vector<std::string>> recommended;  // --recommended: the options it stood for
  std::string engine;                      // sparse or dense
  std::string generator;                   // classic or xoshiro256
  std::optional<std::uint64_t> stream;     // long-period generator only
  std::string sampler = "single-site";     // how the chain updates the effects
  std::string deviates = "approximate";    // or exact
  VariancePriors priors;                   // flat unless given
  bool inbreeding = false;                 // A^-1 with inbreeding coefficients
  std::string fixedCoding = "effect";      // how the fixed effects' levels are coded in the equations
  // Several traits (--traits; 0: one): the missing number and the priors of
  // R0, G0 and P0 ("VE=nu,s11,..." as DescribeCovariancePriors, "" flat).
  std::int32_t traits = 0;
  double missingObservation = 0.0;
  std::string covariancePriors;
  std::vector<std::int32_t> randomEffects;  // --random-effect, in increasing order
  std::optional<RecordedAnswers> answers;  // once the dialogue is done
  FileDigest data, pedigree;               // data.txt and pedi.txt as the run found them
  RecordedPreparation preparation;
  std::chrono::system_clock::time_point started{}, ended{};
  std::vector<RecordedChain> chains;  // once the chains are planned
  double checkpointMinutes = 0.0;     // --checkpoint-every; 0: none
  std::int32_t resumedAtCycle = 0;    // --resume: the first cycle this process ran (chain 1); 0: not resumed
  std::int64_t sweeps = 0;            // sweeps the chain ran
  double chainSeconds = 0.0;          // wall time of the chain alone
};

// The record as pretty-printed JSON (keys in a fixed order).
std::string RunRecordJson(const RunRecord& record);

// Replaces `path` atomically; throws UserError naming the file when it cannot.
void WriteRunRecord(const std::string& path, const RunRecord& record);

// Reads "prep_fingerprint.txt" at `path` and compares it with the inputs.
RecordedPreparation ReadPreparation(const std::string& path, const FileDigest& data, const FileDigest& pedigree);

// "2026-12-14T21:30:05Z"
std::string UtcTimestamp(std::chrono::system_clock::time_point when);
