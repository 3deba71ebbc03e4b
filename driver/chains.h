#pragma once
// The chains of one run. Chain 1 runs on the calling thread and writes the
// console lines and the progress; chains 2 .. N each run on a thread of their
// own, with files of their own. All of them read the one model (equations,
// inverse relationship matrix, records) and never write it: each has its own
// solution vector, variances, generator and engine working state (a
// SparseChain, or the dense engine's working matrix). A chain's arithmetic is
// the single chain's, in the same order, whatever the others do.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "io/run_error.h"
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
  double seed = 0.0;            // classic: the chain's first state (jumped); xoshiro256: the seed
  std::uint64_t stream = 0;     // xoshiro256 only
  std::uint64_t drawLimit = 0;  // classic blocks: numbers the chain may take (0: no limit)
};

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
  explicit ChainsControl(std::size_t chains) : sweeps(chains) {}
  std::atomic<bool> stop{false};
  std::vector<std::atomic<std::int64_t>> sweeps;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  std::int64_t Slowest() const {
    std::int64_t least = sweeps[0].load();
    for (const auto& s : sweeps) least = std::min(least, s.load());
    return least;
  }
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// Thrown inside a chain that stops because another one failed.
struct ChainStopped {};

template <typename Engine, typename Source>
void ChainWithOutput(const RunSettings& settings, const DerivedCounts& counts, const ModelInputs& inputs,
                     Engine& engine, Source& source, const ChainPlan& plan, ChainState& chain,
                     ChainsControl& control) {
  VarianceComponents vc = plan.start;
  std::atomic<std::int64_t>& sweeps = control.sweeps[std::size_t(plan.index - 1)];
  chain.sums = RunChain(inputs, counts, settings.chain.lag, engine, chain.solution, chain.report, vc, source,
                        chain.stats, [&](std::int32_t cycle) {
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
      *chain.console << CycleLine(cycle, vc) << '\n' << std::flush;
    }
    if (cycle > counts.nburn) {
      AppendResultsRow(chain.results, ResultsRow(cycle - counts.nburn, vc, chain.report));
      AddSample(chain.moments, chain.solution);
    }
    sweeps.store(std::int64_t(cycle) * settings.chain.lag, std::memory_order_relaxed);
    if (chain.progress != nullptr) ShowProgress(*chain.progress, control.Slowest(), control.Seconds());
  });
}

// One chain from its plan: the generator it names, then the chain.
template <typename Engine>
void RunOneChain(const RunSettings& settings, const DerivedCounts& counts, const ModelInputs& inputs,
                 Engine& engine, const ChainPlan& plan, ChainState& chain, ChainsControl& control) {
  std::fill(chain.solution.begin(), chain.solution.end(), 0.0);
  try {
    chain.finalState = WithDeviateSource(plan.generator, plan.seed, plan.stream, plan.deviates, [&](auto& source) {
      ChainWithOutput(settings, counts, inputs, engine, source, plan, chain, control);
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
               const std::vector<std::string>& solutionsPaths) {
  const std::size_t n = chains.size();
  ChainsControl control(n);
  std::vector<std::exception_ptr> errors(n);
  std::atomic<std::size_t> running{n - 1};
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < n; ++k) {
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
