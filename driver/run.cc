#include "driver/run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <system_error>

#include "driver/chain_plan.h"
#include "driver/chains.h"
#include "driver/checkpoint.h"
#include "driver/dialogue.h"
#include "driver/run_context.h"
#include "driver/run_recording.h"
#include "formats/atomic_file.h"
#include "formats/chain_files.h"
#include "formats/run_folder.h"
#include "formats/run_record_reader.h"
#include "io/file_error.h"
#include "io/command_line.h"
#include "io/folder_lock.h"
#include "io/free_input.h"
#include "io/input_paths.h"
#include "io/user_error.h"
#include "io/standard_output.h"
#include "model/inbreeding.h"
#include "model/model_checks.h"
#include "model/pedigree.h"
#include "report/chain_output.h"
#include "report/labels.h"
#include "report/results_file.h"
#include "report/solutions_file.h"
#include "report/trait_results.h"
#include "sampler/chain_starts.h"
#include "sampler/dense_engine.h"
#include "sampler/sparse_engine.h"

namespace {

std::string PathOf(const RunContext& run, const std::string& name) { return InRunFolder(run.options.directory, name); }

// Opens an input file for reading without ever creating it. A directory
// would open and then read as an empty file, so it is refused first.
std::ifstream OpenInput(const std::string& path) {
  std::ifstream in;
  if (DirectoryProblem(path).empty()) in.open(path);
  if (!in.is_open()) throw UserError(CannotOpen(path) + "; it must be the file of that name in the working directory");
  return in;
}

// Size of a regular file, or -1 (missing, a directory: its reader names it).
std::int64_t FileBytes(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return -1;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  return error ? -1 : std::int64_t(bytes);
}

// The effects --random-effect names must be effects of the answered model
// with levels enough for their variance: under the flat prior its full
// conditional has L - 2 degrees of freedom. A command line that does not
// fit the model is refused as a wrong command line (UsageError).
void CheckRandomEffects(const RunSettings& settings, const RunOptions& options) {
  for (const std::int32_t effect : options.randomEffects) {
    const std::string option = "--random-effect " + std::to_string(effect);
    if (effect > settings.nfix) {
      throw UsageError(option + ": the model has " +
                       (settings.nfix == 0 ? std::string("no effects")
                                           : settings.nfix == 1 ? std::string("one effect (1)")
                                                                : std::to_string(settings.nfix) + " effects (1 to " +
                                                                      std::to_string(settings.nfix) + ")") +
                       " in the answers, so there is no effect " + std::to_string(effect) + " to make random");
    }
    const std::int32_t levels = EffectColumns(EffectKind::kRandom, settings.nlev[std::size_t(effect - 1)]);
    const bool flat = !PriorOfRandomEffect(options.priors, effect);
    if (levels < 1 || (flat && levels < 3)) {
      throw UsageError(option + ": effect " + std::to_string(effect) + " has " + std::to_string(levels) +
                       (levels == 1 ? " level" : " levels") +
                       (levels < 1 ? "; a random effect needs at least one"
                                   : "; the variance of a random effect under the flat prior needs at least 3 (give "
                                     "--prior " + RandomEffectVarianceName(effect) +
                                         "=nu,S2, or keep the effect fixed)"));
    }
  }
}

// Ask: the dialogue and the checks of its answers against each other and
// against the sizes of the input files.
void Ask(RunContext& run) {
  FreeInput answers = MakeFreeInput(run.console, "console");
  run.settings = RunDialogue(answers, run.out, CheckAnswerFitsMemory);
  run.settings.traits = run.options.traits;
  run.settings.missingObservation = run.options.missingObservation;
  CheckRandomEffects(run.settings, run.options);
  if (!run.options.randomEffects.empty()) {
    run.settings.effectKinds.assign(std::size_t(run.settings.nfix), EffectKind::kFixed);
    for (const std::int32_t effect : run.options.randomEffects) {
      run.settings.effectKinds[std::size_t(effect - 1)] = EffectKind::kRandom;
    }
  }
  const SeedRule seeds = run.options.generator == GeneratorKind::kClassic ? SeedRule::kClassic : SeedRule::kAny;
  CheckSettings(run.settings, seeds);
  CheckFilesCanHoldTheRecords(run.settings, FileBytes(PathOf(run, kDataFileName)),
                              FileBytes(PathOf(run, kPedigreeFileName)));
  RecordAnswers(run.record, run.settings, run.options);
}

// What every chain beyond the first adds to the memory of the run, and the
// advice that goes with it.
struct OtherChains {
  double bytes = 0.0;
  std::string advice;
};

OtherChains OtherChainsOf(const RunContext& run, bool dense) {
  const std::int32_t n = run.options.chains;
  return OtherChains{double(n - 1) * ExtraChainBytes(run.model.counts, dense),
                     n > 1 ? " (for " + std::to_string(n) + " chains; fewer chains need less)" : ""};
}

// Reads data.txt and pedi.txt; the dense engine assembles its equations
// between the two. The dense engine's storage follows from the answers
// alone; the sparse engine's matrices from what the files hold, so its
// memory is checked again once its rows are counted (SampleSparse).
void ReadAndAssemble(RunContext& run, bool dense) {
  const RunSettings& settings = run.settings;
  const OtherChains others = OtherChainsOf(run, dense);
  if (dense) {
    CheckMemory(DenseStorageBytes(settings, run.model.counts) + others.bytes,
                others.advice + "; the sparse engine (the default, without --engine dense) needs far less");
  } else {
    CheckMemory(SparseStorageFloorBytes(settings, run.model.counts) + others.bytes, others.advice, true);
  }
  // Several traits name their columns in full; one trait's labels go
  // through title.txt as they always have.
  run.header = settings.traits > 0
                   ? TraitHeaderLine(TraitColumnNames(run.model.layout, settings.traits))
                   : HeaderLine(BuildLabels(settings, run.model.counts.nlabel, PathOf(run, kTitleFileName)),
                                run.options.randomEffects);
  const auto opener = [&](const char* name) {
    return [path = PathOf(run, name)] { return std::shared_ptr<std::istream>(new std::ifstream(OpenInput(path))); };
  };
  ReadModelFiles(run.model, opener(kDataFileName), opener(kPedigreeFileName), run.err, [&](const LoadedModel& m) {
    if (dense) run.dense = AssembleDenseEquations(m);
  });
}

// Prepare: everything the engine is built from, and the progress meter.
void Prepare(RunContext& run) {
  const bool dense = run.options.engine == EngineKind::kDense;
  run.model = DescribeModel(run.settings, run.options.fixedCoding);
  ReadAndAssemble(run, dense);
  if (run.options.inbreeding) {
    // F of every pedigree animal, and a line on what they are; without
    // --inbreeding it stays empty and inbreeding is ignored.
    run.inbreeding = InbreedingCoefficients(run.model.pedigree, run.settings.nped, kPedigreeFileName);
    run.out << InbreedingLine(run.inbreeding) << '\n';
  }
  ProgressMeter& progress = run.progress;
  progress.err = run.options.quiet ? nullptr : &run.err;
  progress.terminal = run.options.errorIsTerminal;
  progress.sharesTerminal = run.options.errorIsTerminal && run.options.consoleIsTerminal;
  progress.interval = run.options.progressEvery;
  progress.total = std::int64_t(run.settings.chain.lag) * std::max(run.model.counts.ncycles, 0);
  progress.burnIn = std::int64_t(run.settings.chain.lag) * std::max(run.model.counts.nburn, 0);
}

// A^-1 is all the chain needs of the pedigree.
void ReleasePedigree(RunContext& run) {
  std::vector<PedigreeRecord>().swap(run.model.pedigree);
  std::vector<double>().swap(run.inbreeding);
}

// The observed values of trait t (0-based) of a run with several traits,
// as the records of a single trait (element 0 unused).
DataRecords ObservedValuesOf(const DataRecords& records, std::int32_t ndata, int t) {
  DataRecords observed;
  observed.observation.push_back(0.0);
  const std::size_t traits = std::size_t(records.traits);
  for (std::int32_t k = 1; k <= ndata; ++k) {
    if ((records.observedTraits[std::size_t(k)] >> t) & 1u)
      observed.observation.push_back(records.traitObservations[std::size_t(k) * traits + std::size_t(t)]);
  }
  return observed;
}

// The checks of the observations of each trait, its messages naming it, and
// of the counts: each covariance draw needs more than T - 1 degrees of
// freedom from its records, pedigree animals or animals with data under its
// prior (`priors`, resolved): 2T + 1 of them under the flat prior.
void CheckTraitObservations(const RunContext& run, const DataRecords& records, const CovariancePriors& priors) {
  const RunSettings& settings = run.settings;
  struct Count {
    std::int32_t n;
    const char* what;
    const char* matrix;
    const CovariancePrior& prior;
  };
  for (const Count& c : {Count{settings.ndata, "records", "VE", priors.residual.value()},
                         Count{settings.nped, "pedigree animals", "VA", priors.additive.value()},
                         Count{settings.nanimdata, "animals with data", "VPe", priors.permanent.value()}}) {
    const std::int32_t least = FewestCovarianceElements(settings.traits, c.prior);
    if (c.n < least) {
      throw UserError("with " + std::to_string(settings.traits) + " traits and the prior " + c.matrix + "=" +
                      DescribeCovariancePrior(c.prior) + " the model needs at least " + std::to_string(least) + " " +
                      c.what + " (the draw of the covariance matrix is not defined with fewer); it has " +
                      std::to_string(c.n));
    }
  }
  for (int t = 0; t < settings.traits; ++t) {
    const std::string trait = "trait " + std::to_string(t + 1);
    const DataRecords observed = ObservedValuesOf(records, settings.ndata, t);
    std::ostringstream warnings;
    try {
      CheckObservations(observed, std::int32_t(observed.observation.size() - 1), warnings);
      CheckEffectBound(records.traitBounds[std::size_t(t)]);
    } catch (const UserError& e) {
      throw UserError(trait + " (its observed values): " + e.what());
    }
    std::string text = warnings.str();
    for (std::size_t at = text.find("warning: "); at != std::string::npos; at = text.find("warning: ", at + 1))
      text.insert(at + 9, trait + ", ");
    run.err << text;
  }
}

// The variance of the observed values of each trait (of the observations
// for one trait), from which the chains beyond the first start.
std::vector<double> ObservationVariances(const RunSettings& settings, const DataRecords& records) {
  if (settings.traits == 0) return {ObservationVariance(records.observation, settings.ndata)};
  std::vector<double> v;
  for (int t = 0; t < settings.traits; ++t) {
    const DataRecords observed = ObservedValuesOf(records, settings.ndata, t);
    v.push_back(ObservationVariance(observed.observation, std::int32_t(observed.observation.size() - 1)));
  }
  return v;
}

// The checks of the equations and records before the first sweep.
template <typename Engine>
void CheckBeforeChain(const RunContext& run, const ModelInputs& inputs, const Engine& engine) {
  if (run.model.counts.ncycles < 1) return;
  const RunSettings& settings = run.settings;
  if (settings.traits > 0) {
    CheckTraitObservations(run, *inputs.records, inputs.choices.covariancePriors);
  } else {
    CheckObservations(*inputs.records, settings.ndata, run.err);
    CheckEffectBound(inputs.effectBound);
  }
  CheckCovariatesVary(settings, *inputs.records);
  CheckLevelsInRange(settings, *inputs.layout, *inputs.records);
  const std::vector<double>& dataDiagonal = DataDiagonal(engine);  // a copy only for the dense engine
  CheckEquationsFinite(*inputs.layout, dataDiagonal, *inputs.rhs);
  CheckEquationDiagonals(settings, *inputs.layout, dataDiagonal, InverseDiagonal(engine));
  WarnEmptyLevels(settings, *inputs.records, run.err);
  WarnAnimalsWithoutRecords(settings, *inputs.records, run.err);
}

// The chains of a checkpoint taken up with --resume, only when it is this
// run's, before any file changes.
std::vector<ChainSnapshot> TakeUpCheckpoint(const RunContext& run, const CheckpointIdentity& identity) {
  std::vector<ChainSnapshot> chains =
      ResumableChains(PathOf(run, kCheckpointFileName), identity, run.model.counts, run.options, run.header);
  const std::int32_t ncycles = run.model.counts.ncycles;
  std::int32_t slowest = ncycles;
  for (const ChainSnapshot& c : chains) slowest = std::min(slowest, c.chain.cycle);
  if (slowest == ncycles) {
    run.err << "repgibbs: \"" << kCheckpointFileName
            << "\" holds the chain's end: writing the files the run lacks, without sampling again\n";
  } else if (chains[0].chain.cycle < ncycles) {
    run.err << "repgibbs: resuming from \"" << kCheckpointFileName << "\" at cycle " << chains[0].chain.cycle + 1
            << " of " << ncycles << (run.options.chains > 1 ? " (chain 1)" : "") << '\n';
  } else {
    run.err << "repgibbs: resuming from \"" << kCheckpointFileName << "\" at cycle " << slowest + 1 << " of " << ncycles
            << " (the slowest chain)\n";
  }
  return chains;
}

// Without --resume, a checkpoint of this very run (the same identity) is
// hours of chain that one forgotten option would throw away: the run is
// refused, before any file changes, unless --start-afresh says to.
void RefuseToDiscardThisRunsCheckpoint(const RunContext& run, CheckpointIdentity& identity) {
  const std::string path = PathOf(run, kCheckpointFileName);
  std::error_code error;
  if (run.options.resume || run.options.startAfresh || !std::filesystem::exists(path, error)) return;
  if (identity.empty()) identity = IdentityOf(run.options, run.settings);
  std::string cycle;
  try {
    const Checkpoint saved = ReadCheckpoint(path);
    if (!IdentityDifference(saved.identity, identity).empty()) return;
    if (!saved.chains.empty())
      cycle = " at cycle " + std::to_string(saved.chains[0].chain.cycle) + " of " +
              std::to_string(run.model.counts.ncycles);
  } catch (const UserError&) {
    return;  // not a checkpoint this run could continue: a fresh start removes it
  }
  throw UserError("\"" + std::string(kCheckpointFileName) + "\" holds this same run" + cycle +
                 " (the same inputs, answers and options): continue it with --resume, or start afresh with "
                 "--start-afresh (which removes it); nothing was changed");
}

// Every chain from its plan: a fresh state, or its checkpoint's.
std::vector<ChainRun> ChainRuns(const RunContext& run, const std::vector<ChainPlan>& plans,
                                std::vector<ChainSnapshot>&& resumed) {
  std::vector<ChainRun> chains(plans.size());
  for (std::size_t k = 0; k < plans.size(); ++k) {
    ChainRun& chain = chains[k];
    chain.plan = plans[k];
    chain.resumed = !resumed.empty();
    if (chain.resumed) {
      chain.state = std::move(resumed[k].chain);
    } else if (run.settings.traits > 0) {
      chain.state = StartingTraitChainState(run.model.counts, plans[k].traitStart);
    } else {
      chain.state = StartingChainState(run.model.counts, plans[k].start);
    }
    chain.results.path = PathOf(run, ChainFileName(kResultsStem, chain.plan.index));
    chain.results.header = run.header;
    chain.results.solutionsPath = PathOf(run, ChainFileName(kSolutionsStem, chain.plan.index));
    chain.solutionsPath = chain.results.solutionsPath;
    if (chain.resumed) {
      chain.results.completeBytes = resumed[k].resultsBytes;
      chain.results.rows = resumed[k].resultsRows;
    }
  }
  return chains;
}

// Every check has passed: only now are the results of an earlier run
// replaced, the files of chains this run does not have included, and the
// results files started or cut back to their checkpoint.
void ReplaceEarlierOutput(const RunContext& run, std::vector<ChainRun>& chains) {
  // The prompts went to the console: a console that takes nothing (a full
  // disk, /dev/full) would lose every line of the run.
  if (const std::string lost = LostOutput(run.out); !lost.empty())
    throw UserError(lost + ": the console lost the prompts; no file was changed");
  const std::int32_t n = std::int32_t(chains.size());
  for (const std::string stem : {kResultsStem, kSolutionsStem}) {
    for (const auto& path : OtherChainFiles(run.options.directory, stem)) {
      if (ChainOfFileName(stem, path.filename().string()) > n) std::filesystem::remove(path);
    }
  }
  // A fresh start makes the checkpoint of an earlier run obsolete.
  if (!run.options.resume) std::remove(PathOf(run, kCheckpointFileName).c_str());
  for (ChainRun& chain : chains) {
    if (chain.resumed) {
      ResumeResults(chain.results, chain.results.completeBytes, chain.results.rows);
    } else {
      StartResults(chain.results);
    }
  }
}

// The run record as the chains start; the progress of a resumed run counts
// from the slowest chain's checkpoint.
void RecordStartOfChains(RunContext& run, const std::vector<ChainRun>& chains) {
  std::vector<ChainPlan> plans;
  for (const ChainRun& chain : chains) plans.push_back(chain.plan);
  run.record.record.chains = RecordedChains(plans);
  run.record.record.checkpointMinutes = run.options.checkpointMinutes;
  run.progress.chains = std::int32_t(chains.size());
  if (run.options.resume) {
    run.record.record.resumedAtCycle = chains[0].state.cycle + 1;
    std::int32_t slowest = run.model.counts.ncycles;
    for (const ChainRun& c : chains) slowest = std::min(slowest, c.state.cycle);
    run.progress.startedAt = std::int64_t(slowest) * run.settings.chain.lag;
  }
  RecordChainStart(run.record);
}

// What a run whose final writes failed leaves: which of its files are whole
// and which are not, and whether --resume can complete them.
std::string FinalFilesState(const RunContext& run, bool recordFailed) {
  std::string whole, missing;
  const auto add = [](std::string& list, const std::string& name) { list += (list.empty() ? "" : ", ") + name; };
  for (std::int32_t k = 1; k <= run.options.chains; ++k) {
    add(whole, ChainFileName(kResultsStem, k));
    if (run.model.counts.nsaved <= 0) continue;
    const std::string solutions = ChainFileName(kSolutionsStem, k);
    std::error_code error;
    add(std::filesystem::exists(PathOf(run, solutions), error) ? whole : missing, solutions);
  }
  if (recordFailed) add(missing, std::string(kRunRecordFileName) + " (it does not record the end)");
  std::error_code error;
  const bool kept = std::filesystem::exists(PathOf(run, kCheckpointFileName), error);
  return "the chain had ended; whole: " + whole + "; not written: " + (missing.empty() ? "none" : missing) + "; " +
         (kept ? "\"" + std::string(kCheckpointFileName) +
                     "\" is kept: once the cause is mended, run again with --resume to write what is missing "
                     "without sampling again"
               : std::string("no checkpoint was written (--checkpoint-every gives one that --resume could complete "
                             "the files from); the chain must run again for them"));
}

// After the chains: every results file closed whole; the console's last lines.
void EndOfChains(RunContext& run, const ModelInputs& inputs, std::vector<ChainRun>& chains) {
  const ChainRun& first = chains[0];
  try {
    for (ChainRun& chain : chains) FinishResults(chain.results);
  } catch (const UserError& e) {
    throw UserError(std::string(e.what()) + "; " + FinalFilesState(run, false));
  }
  std::remove((PathOf(run, kCheckpointFileName) + kPartialSuffix).c_str());
  const DerivedCounts& counts = run.model.counts;
  const std::int32_t n = run.options.chains;
  if (n > 1) {
    run.err << "repgibbs: " << (n == 2 ? "chain 2 wrote " : "chains 2 to " + std::to_string(n) + " wrote ")
            << ChainFileName(kResultsStem, 2) << (n == 2 ? "" : " to " + ChainFileName(kResultsStem, n))
            << (counts.nsaved > 0 ? " and the Solutions files beside them" : "") << '\n';
  }
  WriteChainSummary(run.out, first.state, counts, run.settings.chain.lag, run.options.randomEffects);
  if (run.diagnostics != nullptr) {
    const double m = double(counts.nsaved);
    // Trait 1's variances for a run with several traits.
    const TraitCovariances& c = first.state.covarianceSums;
    const ChainSums sums = TraitsOf(c) == 0 ? first.state.sums : ChainSums{c.r0(0, 0), c.g0(0, 0), c.p0(0, 0)};
    *run.diagnostics = RunDiagnostics{
        sums.sumVE / m,     sums.sumVA / m, sums.sumVPe / m, {}, first.finalState, first.state.stats.rejectedAttempts,
        inputs.effectBound, counts.neq,     counts.nrep};
    for (const double sum : sums.sumVef) run.diagnostics->meanVef.push_back(sum / m);
  }
}

// Sample: from the checks before the chain to the end-of-run summary; the
// same for both engines. Returns chain 1, whose solutions the run writes.
template <typename Engine>
ChainRun Sample(RunContext& run, const ModelInputs& inputs, const Engine& engine) {
  const RunOptions& options = run.options;
  CheckBeforeChain(run, inputs, engine);
  const std::vector<ChainPlan> plans =
      PlanChains(options, run.settings, run.model.counts, ObservationVariances(run.settings, *inputs.records), run.err);
  CheckpointIdentity identity;
  if (options.resume || options.checkpointMinutes > 0.0) identity = IdentityOf(options, run.settings);
  RefuseToDiscardThisRunsCheckpoint(run, identity);
  std::vector<ChainSnapshot> resumed;
  if (options.resume) resumed = TakeUpCheckpoint(run, identity);
  std::vector<decltype(MakeChainView(engine))> views;
  for (std::int32_t k = 1; k <= options.chains; ++k) views.push_back(MakeChainView(engine));
  std::vector<ChainRun> chains = ChainRuns(run, plans, std::move(resumed));
  ReplaceEarlierOutput(run, chains);
  RecordStartOfChains(run, chains);
  ChainsShared shared{
      &run.settings, &run.model.counts, &inputs, &run.out, &run.progress, options.checkpointMinutes * 60.0, nullptr};
  shared.writeCheckpoint = [&, path = PathOf(run, kCheckpointFileName)](const std::vector<ChainSnapshot>& snapshots) {
    WriteCheckpoint(path, identity, snapshots);
  };
  try {
    RunChains(views, shared, chains);
  } catch (const UserError& e) {
    // A chain's Solutions file that failed after every chain had ended.
    bool ended = true;
    for (const ChainRun& chain : chains) ended = ended && chain.state.cycle == run.model.counts.ncycles;
    if (!ended) throw;
    throw UserError(std::string(e.what()) + "; " + FinalFilesState(run, false));
  }
  EndOfChains(run, inputs, chains);
  return std::move(chains[0]);
}

// The sampling options, the priors of the matrices of several traits made
// from the observed values where the default asks for them.
SamplingChoices ChoicesOf(const RunContext& run) {
  const RunOptions& options = run.options;
  CovariancePriors priors;
  if (run.settings.traits > 0)
    priors = ResolveCovariancePriors(options.covariancePriors, ObservationVariances(run.settings, run.model.records));
  return SamplingChoices{options.priors, options.sampler, priors};
}

// Build the engine, then sample.
ChainRun SampleDense(RunContext& run) {
  BuildInverseRelationship(run.model.pedigree, run.dense.ainv, run.inbreeding);
  ReleasePedigree(run);
  const DenseEngine engine = MakeDenseEngine(run.model.layout, run.dense);
  const ModelInputs inputs =
      MakeModelInputs(run.model.layout, run.dense.mme.r, run.model.records, run.settings.ndata, ChoicesOf(run));
  return Sample(run, inputs, engine);
}

ChainRun SampleSparse(RunContext& run) {
  const OtherChains others = OtherChainsOf(run, false);
  const SparseModel sparse = MakeSparseModel(run.model, run.inbreeding, [&](std::int64_t entries) {
    CheckMemory(SparseStorageFloorBytes(run.settings, run.model.counts, entries) + others.bytes, others.advice, true);
  });
  ReleasePedigree(run);
  const ModelInputs inputs =
      MakeModelInputs(run.model.layout, sparse.rhs, run.model.records, run.settings.ndata, ChoicesOf(run));
  return Sample(run, inputs, sparse.engine);
}

// A run with none of the choices that make another chain than the one
// earlier versions ran.
bool RunsClassicChain(const RunOptions& options) {
  return options.deviates == DeviateKind::kApproximate && options.sampler == SamplerKind::kSingleSite &&
         options.generator == GeneratorKind::kClassic && options.chains == 1 &&
         options.fixedCoding == FixedCoding::kEffect;
}

// Finish: chain 1's solutions, the run record, the last console line; a run
// of the classic chain notes that the chain to publish is one option away.
// The checkpoint goes only once every file is whole.
void Finish(RunContext& run, const ChainRun& first) {
  const DerivedCounts& counts = run.model.counts;
  RecordChainEnd(run.record, std::int64_t(run.settings.chain.lag) * std::max(counts.ncycles, 0));
  bool solutionsWritten = false;
  try {
    if (counts.nsaved > 0) {
      WriteSolutionsFile(first.solutionsPath, ChainSolutionsTable(run.model.layout, first.state, counts.nsaved));
    }
    solutionsWritten = true;
    RecordFinished(run.record);
  } catch (const UserError& e) {
    throw UserError(std::string(e.what()) + "; " + FinalFilesState(run, solutionsWritten));
  }
  std::remove(PathOf(run, kCheckpointFileName).c_str());
  if (!run.options.quiet && RunsClassicChain(run.options)) {
    run.out << std::flush;
    run.err << kRecommendedNote << std::flush;
  }
  run.out << " Press Enter to end the program" << '\n' << std::flush;
  std::string ignored;
  std::getline(run.console, ignored);
}

int Run(RunContext& run) {
  Ask(run);
  Prepare(run);
  const ChainRun first = run.options.engine == EngineKind::kDense ? SampleDense(run) : SampleSparse(run);
  Finish(run, first);
  return 0;
}

}  // namespace

int RunProgram(std::istream& console, std::ostream& out, std::ostream& err, const RunOptions& options,
               RunDiagnostics* diagnostics) {
  RunContext run{options, console, out, err, diagnostics, StartRecord(options)};
  std::string message;
  FolderLock lock;
  try {
    // One run per folder, from before its first question to its end.
    std::string holder;
    lock = TakeFolderLock(PathOf(run, kLockFileName), &holder);
    if (lock.descriptor < 0)
      throw UserError("another run of repgibbs works in this folder: " + holder + ", holds its lock " +
                     kLockFileName + "; wait until it ends, or run in another folder (nothing was changed)");
    return Run(run);
  } catch (const UsageError& e) {
    // An option that does not fit the answered model: a wrong command line.
    out << std::flush;
    err << "repgibbs: " << e.what() << '\n';
    RecordFailure(run.record, e.what());
    return 2;
  } catch (const UserError& e) {
    message = e.what();
  } catch (const std::bad_alloc&) {
    // The checks before allocating compare with the memory the machine (or
    // its container) has; a limit on this process alone (ulimit -v) shows
    // only here.
    message =
        "not enough memory for this model: an allocation failed although the machine's free memory seemed to "
        "suffice, so a limit on this process (ulimit -v) or other programs' use may stand in the way";
  }
  out << std::flush;
  err << "repgibbs: " << message << '\n';
  RecordFailure(run.record, message);
  return 1;
}
