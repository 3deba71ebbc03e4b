#pragma once
// Building the run record (report/run_record.h) as the run goes: what the
// options and answers say, the chains as planned, the inputs as the chain
// starts, and how the run ended.
#include <chrono>
#include <string>
#include <vector>

#include "driver/chain_plan.h"
#include "driver/run.h"
#include "model/run_settings.h"
#include "report/run_record.h"

// The run record from the start of the run to its end; `written` once the
// first version is on disk, so that a failure after it is recorded too.
struct RecordInProgress {
  RunRecord record;
  std::string path;
  std::string dataPath, pedigreePath, fingerprintPath;
  bool written = false;
  std::chrono::steady_clock::time_point chainStart{};
};

// The record of a run with `options` that starts now, status "running".
RecordInProgress StartRecord(const RunOptions& options);

// The answers, and where the record and the inputs it digests are.
void RecordAnswers(RecordInProgress& run, const RunSettings& settings, const RunOptions& options);

// The chains as planned.
std::vector<RecordedChain> RecordedChains(const std::vector<ChainPlan>& plans);

// Replaces the record of an earlier run as the chain starts, with the
// inputs as they are now.
void RecordChainStart(RecordInProgress& run);

// The chains' wall time since RecordChainStart and the sweeps they ran.
void RecordChainEnd(RecordInProgress& run, std::int64_t sweeps);

// Status "finished"; written.
void RecordFinished(RecordInProgress& run);

// Status "failed" with `message`, written when a record was; a record that
// cannot be written keeps "running" (the run's own message says what went
// wrong).
void RecordFailure(RecordInProgress& run, const std::string& message);
