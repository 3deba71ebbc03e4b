#pragma once
// The chains of one run. Chain 1 runs on the calling thread and writes the
// console lines and the progress; chains 2 .. N each run on a thread of their
// own, with files of their own. All of them read the one model (equations,
// inverse relationship matrix, records) and never write it: each has its own
// state (ChainState), generator and view of the engine (a SparseChain or a
// DenseChain). A chain's arithmetic is the single chain's, in the same
// order, whatever the others do.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/chain_plan.h"
#include "driver/checkpoint.h"
#include "model/run_settings.h"
#include "report/progress.h"
#include "report/results_writer.h"
#include "sampler/chain_state.h"
#include "sampler/model_inputs.h"

// One chain of the run: where it starts, its state (fresh, or as a
// checkpoint left it) and its files.
struct ChainRun {
  ChainPlan plan;
  ChainState state;
  bool resumed = false;       // the state comes from a checkpoint
  ResultsWriter results;      // started or resumed by the caller
  std::string solutionsPath;  // written by the runner for chains 2 .. N, by the caller for chain 1
  double finalState = 0.0;    // the classic generator's state after the chain
};

// What the chains share: the model they read, chain 1's console and
// progress, and the checkpoints of the run.
struct ChainsShared {
  const RunSettings* settings = nullptr;
  const DerivedCounts* counts = nullptr;
  const ModelInputs* inputs = nullptr;
  std::ostream* console = nullptr;    // chain 1's line per cycle
  ProgressMeter* progress = nullptr;  // shown by chain 1
  double checkpointSeconds = 0.0;     // 0: no checkpoints
  std::function<void(const std::vector<ChainSnapshot>&)> writeCheckpoint;
};

// Runs every chain; chain k sweeps through views[k - 1] (a SparseChain or
// a DenseChain) and advances chains[k - 1]. Chains 2 .. N write their
// "Solutions" file when they end. The first failure of any chain stops the
// others and is thrown once all have ended.
template <typename ChainView>
void RunChains(std::vector<ChainView>& views, const ChainsShared& shared, std::vector<ChainRun>& chains);
