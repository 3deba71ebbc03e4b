#include "driver/chains.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

#include "driver/checkpoint_requests.h"
#include "io/user_error.h"
#include "io/standard_output.h"
#include "report/chain_output.h"
#include "report/endless_rejection.h"
#include "report/results_file.h"
#include "report/solutions_file.h"
#include "sampler/chain.h"
#include "sampler/dense_engine.h"
#include "sampler/deviate_source.h"
#include "sampler/generator_words.h"
#include "sampler/sparse_engine.h"

namespace {

// What the chains share while they run: a request to stop (another chain
// failed), the sweeps each has done, for the progress line, and the
// checkpoints.
struct ChainsControl {
  explicit ChainsControl(std::size_t chains) : sweeps(chains) {}
  std::atomic<bool> stop{false};
  std::vector<std::atomic<std::int64_t>> sweeps;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  CheckpointRequests checkpoint;

  std::int64_t Slowest() const {
    std::int64_t least = sweeps[0].load();
    for (const auto& s : sweeps) least = std::min(least, s.load());
    return least;
  }
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
};

// Thrown inside a chain that stops because another one failed.
struct ChainStopped {};

// The chain as a checkpoint keeps it, its generator where `source` stands.
template <typename Source>
ChainSnapshot SnapshotOf(ChainRun& chain, const Source& source) {
  RecordGenerator(chain.state, source);
  return ChainSnapshot{chain.state, chain.results.completeBytes, chain.results.rows, chain.results.written.Hex()};
}

// Everything a chain does at the end of a cycle besides sampling: it stops
// when another chain failed or when it reached into another chain's
// numbers; then its console line (chain 1), its results row and moments
// (saved cycles), its share of a checkpoint and the progress.
template <typename Source>
void EndOfCycle(const ChainsShared& shared, ChainRun& chain, const Source& source, ChainsControl& control) {
  const ChainPlan& plan = chain.plan;
  ChainState& state = chain.state;
  const DerivedCounts& counts = *shared.counts;
  const std::size_t k = std::size_t(plan.index - 1);
  if (control.stop.load(std::memory_order_relaxed)) throw ChainStopped{};
  // Nothing of a cycle that reached into another chain's numbers is written.
  if (plan.drawLimit != 0 && ConsumedCount(source) > plan.drawLimit) {
    throw UserError("chain " + std::to_string(plan.index) + " drew more than the " + std::to_string(plan.drawLimit) +
                   " numbers of its block of the classic generator and was stopped before it used another chain's "
                   "numbers; run with --generator xoshiro256 or fewer chains");
  }
  const bool first = k == 0;
  if (first && shared.console != nullptr) {
    ClearProgressForConsole(*shared.progress);
    *shared.console << ChainCycleLine(state) << '\n';
    if (const std::string lost = LostOutput(*shared.console); !lost.empty())
      throw UserError(lost + ": the console line of cycle " + std::to_string(state.cycle) +
                     " was lost, and the run stopped there");
  }
  if (state.cycle > counts.nburn) {
    AppendResultsRow(chain.results, ChainResultsRow(state.cycle - counts.nburn, state));
    AddReportedSample(state.moments, *shared.inputs->layout, state.solution, state.report);
  }
  control.sweeps[k].store(std::int64_t(state.cycle) * shared.settings->chain.lag, std::memory_order_relaxed);
  CheckpointAtCycleEnd(control.checkpoint, k, [&] { return SnapshotOf(chain, source); });
  if (first && shared.progress != nullptr) ShowProgress(*shared.progress, control.Slowest(), control.Seconds());
}

// One chain from its plan and state: the generator the plan names (where
// the state left it, for a resumed chain), then the chain.
template <typename ChainView>
void RunOneChain(const ChainsShared& shared, ChainView& view, ChainRun& chain, ChainsControl& control) {
  const ChainPlan& plan = chain.plan;
  try {
    chain.finalState = WithDeviateSource(plan.generator, plan.seed, plan.stream, plan.deviates, [&](auto& source) {
      if (chain.resumed) ContinueFrom(source, chain.state, plan.deviates);
      ContinueChain(*shared.inputs, *shared.counts, shared.settings->chain.lag, view, chain.state, source,
                    [&](const ChainState&) { EndOfCycle(shared, chain, source, control); });
      CheckpointAtChainEnd(control.checkpoint, std::size_t(plan.index - 1), [&] { return SnapshotOf(chain, source); });
    });
  } catch (const EndlessRejection& rejection) {
    const std::string which = plan.index > 1 ? "chain " + std::to_string(plan.index) + ": " : "";
    throw UserError(which + EndlessRejectionMessage(*shared.inputs->layout, rejection));
  }
}

// Chain k >= 2 on its own thread: the chain, then its "Solutions" file.
template <typename ChainView>
void RunOtherChain(const ChainsShared& shared, ChainView& view, ChainRun& chain, ChainsControl& control) {
  RunOneChain(shared, view, chain, control);
  const DerivedCounts& counts = *shared.counts;
  if (counts.nsaved > 0) {
    WriteSolutionsFile(chain.solutionsPath, ChainSolutionsTable(*shared.inputs->layout, chain.state, counts.nsaved));
  }
}

}  // namespace

template <typename ChainView>
void RunChains(std::vector<ChainView>& views, const ChainsShared& shared, std::vector<ChainRun>& chains) {
  const std::size_t n = chains.size();
  ChainsControl control(n);
  control.checkpoint.intervalSeconds = shared.checkpointSeconds;
  control.checkpoint.write = shared.writeCheckpoint;
  StartCheckpointRequests(control.checkpoint, n);
  for (std::size_t k = 0; k < n; ++k)
    control.sweeps[k] = std::int64_t(chains[k].state.cycle) * shared.settings->chain.lag;
  std::vector<std::exception_ptr> errors(n);
  std::atomic<std::size_t> running{n - 1};
  std::vector<std::thread> threads;
  // A chain that cannot get a thread (a limit on threads or on address
  // space) stops the ones already started, and the run ends with a message.
  const auto stopStarted = [&](std::size_t k, const std::system_error& e) {
    control.stop = true;
    for (std::thread& t : threads) t.join();
    throw UserError("cannot start chain " + std::to_string(k + 1) + " of " + std::to_string(n) + ": " + e.what() +
                   " (a limit on threads or memory; run fewer chains at once with --chains)");
  };
  for (std::size_t k = 1; k < n; ++k) {
    try {
      threads.emplace_back([&, k] {
        try {
          RunOtherChain(shared, views[k], chains[k], control);
        } catch (const ChainStopped&) {
        } catch (...) {
          errors[k] = std::current_exception();
          control.stop = true;
        }
        --running;
      });
    } catch (const std::system_error& e) {
      stopStarted(k, e);
    }
  }
  try {
    RunOneChain(shared, views[0], chains[0], control);
    // The progress goes on while the other chains finish.
    while (running.load() != 0 && !control.stop.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (shared.progress != nullptr) ShowProgress(*shared.progress, control.Slowest(), control.Seconds());
    }
  } catch (const ChainStopped&) {
  } catch (...) {
    errors[0] = std::current_exception();
    control.stop = true;
  }
  for (std::thread& t : threads) t.join();
  if (shared.progress != nullptr) EndProgress(*shared.progress);
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

template void RunChains(std::vector<SparseChain>&, const ChainsShared&, std::vector<ChainRun>&);
template void RunChains(std::vector<DenseChain>&, const ChainsShared&, std::vector<ChainRun>&);
