#pragma once
// What a run carries from one step to the next. The run (driver/run.cc) is
// a sequence of short steps: ask (the dialogue and its checks) -> prepare
// (memory, labels, the files read and the equations assembled as the engine
// stores them) -> build the engine -> sample (checks before the chain,
// plans, checkpoint, the chains) -> finish (Solutions.txt, run record, the
// last console line). A new option is a row of driver/command_line.cc and a
// field of RunOptions; what a later step needs of an earlier one goes here;
// what each chain has of its own goes in ChainState (sampler/chain_state.h)
// or ChainRun (driver/chains.h).
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/run_recording.h"
#include "model/load_model.h"
#include "model/run_settings.h"
#include "model/storage.h"
#include "report/progress.h"

struct RunContext {
  const RunOptions& options;
  std::istream& console;
  std::ostream& out;
  std::ostream& err;
  RunDiagnostics* diagnostics = nullptr;  // filled at the end when given
  RecordInProgress record;                // run.json
  RunSettings settings{};                 // the answers
  // Counts, layout and records; the pedigree and F (--inbreeding) only
  // until A^-1 is built.
  LoadedModel model{};
  std::vector<double> inbreeding{};
  // The dense engine's equations, assembled as data.txt is read (the sparse
  // engine's are built once both files are read).
  DenseStorage dense{};
  std::string header{};  // first line of every results file
  ProgressMeter progress{};
};
