#pragma once
// The chains of one run. Chain 1 runs on the calling thread and writes the
// console lines and the progress; chains 2 .. N each run on a thread of their
// own, with files of their own. All of them read the one model (equations,
// inverse relationship matrix, records) and never write it: each has its own
// solution vector, variances, generator and engine working state (a
// SparseChain, or the dense engine's working matrix). A chain's arithmetic is
// the single chain's, in the same order, whatever the others do.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "driver/checkpoint.h"
#include "io/run_error.h"
#include "io/standard_output.h"
#include "model/equation_layout.h"
#include "model/run_settings.h"
#include "report/endless_rejection.h"
#include "report/progress.h"
#include "report/results_file.h"
#include "report/results_writer.h"
#include "report/solutions_file.h"
#include "sampler/chain.h"
#include "sampler/deviate_kind.h"
#include "sampler/deviate_source.h"
#include "sampler/generators/generator_kind.h"
#include "sampler/generators/xoshiro256.h"

// Where one chain starts and which numbers it draws.
struct ChainPlan {
  std::int32_t index = 1;  // 1 .. chains
  VarianceComponents start;
  GeneratorKind generator = kDefaultGenerator;
  DeviateKind deviates = DeviateKind::kApproximate;
  double seed = 0.0;                      // classic: the chain's first state (jumped); xoshiro256: the seed
  std::uint64_t stream = 0;               // xoshiro256 only
  std::uint64_t drawLimit = 0;            // classic blocks: numbers the chain may take (0: no limit)
  const ChainSnapshot* resume = nullptr;  // continue from this state instead of the start
};

// A generator's state as four 64-bit words, for the checkpoint.
inline std::array<std::uint64_t, 4> StateWords(const WholeClassicGenerator& g) { return {g.state, 0, 0, 0}; }
inline std::array<std::uint64_t, 4> StateWords(const SeedState& g) {
  return {std::bit_cast<std::uint64_t>(g.state), 0, 0, 0};
}
inline std::array<std::uint64_t, 4> StateWords(const Xoshiro256StarStar& g) { return {g.s[0], g.s[1], g.s[2], g.s[3]}; }
inline void SetStateWords(WholeClassicGenerator& g, const std::array<std::uint64_t, 4>& w) { g.state = w[0]; }
inline void SetStateWords(SeedState& g, const std::array<std::uint64_t, 4>& w) {
  g.state = std::bit_cast<double>(w[0]);
}
inline void SetStateWords(Xoshiro256StarStar& g, const std::array<std::uint64_t, 4>& w) {
  for (int i = 0; i < 4; ++i) g.s[i] = w[std::size_t(i)];
}

// Checkpoints of all chains together. At the end of a cycle, once the
// interval has passed, a new checkpoint is asked for; each chain leaves a
// snapshot of itself at the end of its next cycle (a chain that has ended
// leaves its final state), and the chain that completes the set writes the
// file. The chains never wait for each other except while it is written.
struct CheckpointControl {
  double intervalSeconds = 0.0;  // 0: no checkpoints
  std::function<void(const std::vector<ChainSnapshot>&)> write;
  std::mutex mutex;
  std::int64_t requested = 0, written = 0;
  std::vector<std::int64_t> deposited;  // the request each chain's snapshot answers
  std::vector<bool> ended;
  std::vector<ChainSnapshot> snapshots;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

inline void WriteIfComplete(CheckpointControl& c) {
  if (c.written == c.requested) return;
  for (std::size_t k = 0; k < c.snapshots.size(); ++k) {
    if (!c.ended[k] && c.deposited[k] != c.requested) return;
  }
  c.write(c.snapshots);
  c.written = c.requested;
  c.last = std::chrono::steady_clock::now();
}

template <typename Snapshot>
void CheckpointAtCycleEnd(CheckpointControl& c, std::size_t k, Snapshot&& snapshot) {
  if (c.intervalSeconds <= 0.0) return;
  std::lock_guard<std::mutex> lock(c.mutex);
  const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.last).count();
  if (c.written == c.requested && since >= c.intervalSeconds) ++c.requested;
  if (c.written == c.requested || c.deposited[k] == c.requested) return;
  c.snapshots[k] = snapshot();
  c.deposited[k] = c.requested;
  WriteIfComplete(c);
}

template <typename Snapshot>
void CheckpointAtChainEnd(CheckpointControl& c, std::size_t k, Snapshot&& snapshot) {
  if (c.intervalSeconds <= 0.0) return;
  std::lock_guard<std::mutex> lock(c.mutex);
  c.snapshots[k] = snapshot();
  c.ended[k] = true;
  WriteIfComplete(c);
}

// One chain's own state and files.
struct ChainState {
  std::vector<double> solution, report;
  ResultsWriter results;
  SolutionMoments moments;
  std::ostream* console = nullptr;    // chain 1 only
  ProgressMeter* progress = nullptr;  // chain 1 only
  ChainSums sums;
  SamplerStats stats;
  double finalState = 0.0;  // the classic generator's state after the chain
};

// What the chains share while they run: a request to stop (another chain
// failed) and the sweeps each has done, for the progress line.
struct ChainsControl {
  ChainsControl(std::size_t chains, CheckpointControl& checkpoints) : sweeps(chains), checkpoint(checkpoints) {}
  std::atomic<bool> stop{false};
  std::vector<std::atomic<std::int64_t>> sweeps;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  std::int64_t Slowest() const {
    std::int64_t least = sweeps[0].load();
    for (const auto& s : sweeps) least = std::min(least, s.load());
    return least;
  }
  CheckpointControl& checkpoint;
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
};

// Writes the console line of a cycle; a line that cannot be written stops
// the run at that cycle.
inline void WriteCycleLine(std::ostream& console, const std::string& line, std::int32_t cycle) {
  console << line << '\n';
  if (const std::string lost = LostOutput(console); !lost.empty())
    throw RunError(lost + ": the console line of cycle " + std::to_string(cycle) + " was lost, and the run stopped there");
}

// Thrown inside a chain that stops because another one failed.
struct ChainStopped {};

// The state of a chain as a checkpoint keeps it.
template <typename Source>
ChainSnapshot SnapshotOf(std::int32_t cycle, const VarianceComponents& vc, const Source& source,
                         const ChainState& chain) {
  ChainSnapshot s;
  s.cycle = cycle;
  s.vc = vc;
  s.solution = chain.solution;
  s.report = chain.report;
  s.generator = StateWords(ConsumedState(source));
  s.consumed = ConsumedCount(source);
  s.sums = chain.sums;
  s.rejectedAttempts = chain.stats.rejectedAttempts;
  s.momentCount = chain.moments.count;
  s.mean = chain.moments.mean;
  s.m2 = chain.moments.m2;
  s.resultsBytes = chain.results.completeBytes;
  s.resultsRows = chain.results.rows;
  return s;
}

template <typename Engine, typename Source>
void ChainWithOutput(const RunSettings& settings, const DerivedCounts& counts, const ModelInputs& inputs,
                     Engine& engine, Source& source, const ChainPlan& plan, ChainState& chain, ChainsControl& control,
                     VarianceComponents vc, std::int32_t firstCycle) {
  const std::size_t k = std::size_t(plan.index - 1);
  std::atomic<std::int64_t>& sweeps = control.sweeps[k];
  std::int32_t done = firstCycle - 1;
  ContinueChain(
      inputs, counts, settings.chain.lag, engine, chain.solution, chain.report, vc, source, chain.stats, firstCycle,
      chain.sums, [&](std::int32_t cycle) {
        if (control.stop.load(std::memory_order_relaxed)) throw ChainStopped{};
        // Nothing of a cycle that reached into another chain's numbers is written.
        if (plan.drawLimit != 0 && ConsumedCount(source) > plan.drawLimit) {
          throw RunError("chain " + std::to_string(plan.index) + " drew more than the " +
                         std::to_string(plan.drawLimit) +
                         " numbers of its block of the classic generator and was stopped before it used another "
                         "chain's numbers; run with --generator xoshiro256 or fewer chains");
        }
        if (chain.console != nullptr) {
          ClearProgressForConsole(*chain.progress);
          WriteCycleLine(*chain.console, CycleLine(cycle, vc), cycle);
        }
        if (cycle > counts.nburn) {
          AppendResultsRow(chain.results, ResultsRow(cycle - counts.nburn, vc, chain.report));
          AddSample(chain.moments, chain.solution);
        }
        done = cycle;
        sweeps.store(std::int64_t(cycle) * settings.chain.lag, std::memory_order_relaxed);
        CheckpointAtCycleEnd(control.checkpoint, k, [&] { return SnapshotOf(cycle, vc, source, chain); });
        if (chain.progress != nullptr) ShowProgress(*chain.progress, control.Slowest(), control.Seconds());
      });
  CheckpointAtChainEnd(control.checkpoint, k, [&] { return SnapshotOf(done, vc, source, chain); });
}

// A resumed chain's source continues where its checkpoint left the
// generator; the numbers that follow are the ones it would have drawn.
template <typename Generator>
void ContinueSource(DeviateBuffer<Generator>& source, const ChainPlan& plan) {
  if (plan.resume == nullptr) return;
  Generator g = source.generator;
  SetStateWords(g, plan.resume->generator);
  source = MakeDeviateBuffer(g, kDeviateBufferSize, plan.deviates);
  source.consumedBefore = plan.resume->consumed;
}

// One chain from its plan: the generator it names, then the chain.
template <typename Engine>
void RunOneChain(const RunSettings& settings, const DerivedCounts& counts, const ModelInputs& inputs, Engine& engine,
                 const ChainPlan& plan, ChainState& chain, ChainsControl& control) {
  std::fill(chain.solution.begin(), chain.solution.end(), 0.0);
  VarianceComponents vc = plan.start;
  std::int32_t firstCycle = 1;
  if (const ChainSnapshot* r = plan.resume) {
    chain.solution = r->solution;
    chain.report = r->report;
    vc = r->vc;
    chain.sums = r->sums;
    chain.stats.rejectedAttempts = r->rejectedAttempts;
    chain.moments.count = r->momentCount;
    chain.moments.mean = r->mean;
    chain.moments.m2 = r->m2;
    firstCycle = r->cycle + 1;
  }
  try {
    chain.finalState = WithDeviateSource(plan.generator, plan.seed, plan.stream, plan.deviates, [&](auto& source) {
      ContinueSource(source, plan);
      ChainWithOutput(settings, counts, inputs, engine, source, plan, chain, control, vc, firstCycle);
    });
  } catch (const EndlessRejection& rejection) {
    const std::string which = plan.index > 1 ? "chain " + std::to_string(plan.index) + ": " : "";
    throw RunError(which + EndlessRejectionMessage(*inputs.layout, rejection));
  }
}

// Runs every chain; chain k uses engines[k - 1], plans[k - 1] and
// chains[k - 1]. Chains 2 .. N write their "Solutions" file when they end;
// chain 1's is left to the caller. The first failure of any chain stops the
// others and is thrown once all have ended.
template <typename Engine>
void RunChains(const RunSettings& settings, const DerivedCounts& counts, const ModelInputs& inputs,
               std::vector<Engine>& engines, const std::vector<ChainPlan>& plans, std::vector<ChainState>& chains,
               const std::vector<std::string>& solutionsPaths, CheckpointControl& checkpoint) {
  const std::size_t n = chains.size();
  checkpoint.deposited.assign(n, 0);
  checkpoint.ended.assign(n, false);
  checkpoint.snapshots.assign(n, ChainSnapshot{});
  ChainsControl control(n, checkpoint);
  for (std::size_t k = 0; k < n; ++k) {
    if (plans[k].resume != nullptr) control.sweeps[k] = std::int64_t(plans[k].resume->cycle) * settings.chain.lag;
  }
  std::vector<std::exception_ptr> errors(n);
  std::atomic<std::size_t> running{n - 1};
  std::vector<std::thread> threads;
  // A chain that cannot get a thread (a limit on threads or on address
  // space) stops the ones already started, and the run ends with a message.
  const auto stopStarted = [&](std::size_t k, const std::system_error& e) {
    control.stop = true;
    for (std::thread& t : threads) t.join();
    throw RunError("cannot start chain " + std::to_string(k + 1) + " of " + std::to_string(n) + ": " + e.what() +
                   " (a limit on threads or memory; run fewer chains at once with --chains)");
  };
  for (std::size_t k = 1; k < n; ++k) {
    try {
      threads.emplace_back([&, k] {
        try {
          RunOneChain(settings, counts, inputs, engines[k], plans[k], chains[k], control);
          if (counts.nsaved > 0) {
            const double meanVA = chains[k].sums.sumVA / counts.nsaved;
            WriteSolutionsFile(solutionsPaths[k], SolutionsTable(*inputs.layout, chains[k].moments, meanVA));
          }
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
    RunOneChain(settings, counts, inputs, engines[0], plans[0], chains[0], control);
    // The progress goes on while the other chains finish.
    while (running.load() != 0 && !control.stop.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (chains[0].progress != nullptr) ShowProgress(*chains[0].progress, control.Slowest(), control.Seconds());
    }
  } catch (const ChainStopped&) {
  } catch (...) {
    errors[0] = std::current_exception();
    control.stop = true;
  }
  for (std::thread& t : threads) t.join();
  if (chains[0].progress != nullptr) EndProgress(*chains[0].progress);
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}
