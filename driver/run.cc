#include "driver/run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "driver/chains.h"
#include "driver/checkpoint.h"
#include "driver/dialogue.h"
#include "formats/chain_files.h"
#include "io/command_line.h"
#include "io/file_error.h"
#include "io/free_input.h"
#include "io/input_paths.h"
#include "io/run_error.h"
#include "io/standard_output.h"
#include "model/equation_layout.h"
#include "model/inbreeding.h"
#include "model/load_model.h"
#include "model/model_checks.h"
#include "model/pedigree.h"
#include "model/sparse_assembly.h"
#include "model/storage.h"
#include "report/console_report.h"
#include "report/endless_rejection.h"
#include "report/labels.h"
#include "report/progress.h"
#include "report/results_file.h"
#include "report/results_writer.h"
#include "report/run_record.h"
#include "report/solutions_file.h"
#include "report/trait_results.h"
#include "sampler/chain.h"
#include "sampler/chain_starts.h"
#include "sampler/dense_engine.h"
#include "sampler/deviate_buffer.h"
#include "sampler/generators/draw_budget.h"
#include "sampler/generators/xoshiro256.h"
#include "sampler/sparse_engine.h"
#include "sampler/trait_chain.h"

namespace {

std::string PathOf(const RunOptions& options, const char* name) {
  return options.directory == "." ? std::string(name) : options.directory + "/" + name;
}

// Opens an input file for reading without ever creating it. A directory
// would open and then read as an empty file, so it is refused first.
std::ifstream OpenInput(const std::string& path) {
  std::ifstream in;
  if (DirectoryProblem(path).empty()) in.open(path);
  if (!in.is_open()) throw RunError(CannotOpen(path) + "; it must be the file of that name in the working directory");
  return in;
}

// The run record from the start of the run to its end; `written` once the
// first version is on disk, so that a failure after it is recorded too.
struct RecordInProgress {
  RunRecord record;
  std::string path;
  std::string dataPath, pedigreePath, fingerprintPath;
  bool written = false;
  std::chrono::steady_clock::time_point chainStart{};
};

// Replaces the record of an earlier run as the chain starts, with the
// inputs as they are now.
void RecordChainStart(RecordInProgress& run) {
  run.record.data = DigestFile(run.dataPath);
  run.record.pedigree = DigestFile(run.pedigreePath);
  run.record.preparation = ReadPreparation(run.fingerprintPath, run.record.data, run.record.pedigree);
  run.chainStart = std::chrono::steady_clock::now();
  WriteRunRecord(run.path, run.record);
  run.written = true;
}

// Size of a regular file, or -1 (missing, a directory: its reader names it).
std::int64_t FileBytes(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return -1;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  return error ? -1 : std::int64_t(bytes);
}

// Where each chain starts and which numbers it may draw (see
// sampler/chain_starts.h). Refuses, before any output is replaced, several
// classic-generator chains that could not keep to disjoint blocks.
std::vector<ChainPlan> PlanChains(const RunOptions& options, const RunSettings& settings, const DerivedCounts& counts,
                                  double observationVariance, std::ostream& err) {
  const std::int32_t n = options.chains;
  const std::int64_t sweeps = std::int64_t(settings.chain.lag) * std::max(counts.ncycles, 0);
  const bool classic = options.generator == GeneratorKind::kClassic;
  if (classic && n == 1) err << PeriodWarning(sweeps, counts.neq);
  if (classic && counts.ncycles >= 1) {
    const SweepDraws sweep{counts.neq, FullConditional(1.0, settings.ndata, options.priors.ve).nu,
                           FullConditional(1.0, settings.nped, options.priors.va).nu,
                           FullConditional(1.0, settings.nanimdata, options.priors.vpe).nu,
                           ExpandsParameters(options.sampler)};
    const std::string problem = ClassicBlocksProblem(n, settings.seed, DrawBound(sweeps, sweep));
    if (!problem.empty()) throw RunError(problem);
  }
  std::vector<ChainPlan> plans(static_cast<std::size_t>(n));
  for (std::int32_t k = 1; k <= n; ++k) {
    ChainPlan& plan = plans[std::size_t(k - 1)];
    plan.index = k;
    plan.start = StartingVariances(k, observationVariance);
    plan.generator = options.generator;
    plan.deviates = options.deviates;
    plan.seed = settings.seed;
    if (classic) {
      if (n > 1) {
        plan.drawLimit = ClassicBlockLength(n);
        plan.seed = JumpClassic(settings.seed, std::uint64_t(k - 1) * plan.drawLimit);
      }
    } else {
      plan.stream = options.stream + std::uint64_t(k - 1);
    }
  }
  return plans;
}

// What a checkpoint must agree on with the run that resumes it: the
// program, everything that shapes the chains, the answers and the inputs.
// (Progress, checkpoint options and the engine do not change a chain.)
CheckpointIdentity IdentityOf(const RunOptions& options, const RunSettings& settings) {
  const auto exact = [](double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", x);
    return std::string(text);
  };
  const auto prior = [&](const std::optional<ScaledInverseChiSquare>& p) {
    return p ? "nu " + exact(p->nu) + ", S2 " + exact(p->s2) : std::string("flat");
  };
  const auto digest = [&](const char* name) {
    const FileDigest d = DigestFile(PathOf(options, name));
    return d.readable ? std::to_string(d.bytes) + " bytes with SHA-256 " + d.sha256 : std::string("unreadable");
  };
  std::string levels;
  for (double l : settings.nlev) {
    if (!levels.empty()) levels += ' ';  // appended, not "literal + string": g++ 12 warns wrongly (-Wrestrict)
    levels += exact(l);
  }
  return CheckpointIdentity{
      {"program version", std::string(ProgramVersion())},
      {"generator", std::string(GeneratorName(options.generator))},
      {"first stream", std::to_string(options.stream)},
      {"number of chains", std::to_string(options.chains)},
      {"normal deviates", std::string(DeviateName(options.deviates))},
      {"sampler", std::string(SamplerName(options.sampler))},
      {"prior of VE", prior(options.priors.ve)},
      {"prior of VA", prior(options.priors.va)},
      {"prior of VPe", prior(options.priors.vpe)},
      {"inbreeding", options.inbreeding ? "yes" : "no"},
      {"number of data", std::to_string(settings.ndata)},
      {"number of pedigree animals", std::to_string(settings.nped)},
      {"number of animals with data", std::to_string(settings.nanimdata)},
      {"levels of the fixed effects", levels.empty() ? "none" : levels},
      {"number of covariates", std::to_string(settings.ncov)},
      {"seed", exact(settings.seed)},
      {"chain length", std::to_string(settings.chain.chainLength)},
      {"burn-in", std::to_string(settings.chain.burnIn)},
      {"lag", std::to_string(settings.chain.lag)},
      {"data.txt", digest("data.txt")},
      {"pedi.txt", digest("pedi.txt")},
  };
}

// The working state of each chain beside the shared engine: a SparseChain
// each, or a working matrix each for the dense engine.
std::vector<SparseChain> EnginesForChains(const SparseChain& first, std::int32_t n, std::vector<DenseMatrix>&) {
  return std::vector<SparseChain>(std::size_t(n), SparseChain{first.engine});
}

std::vector<DenseEngine> EnginesForChains(const DenseEngine& first, std::int32_t n, std::vector<DenseMatrix>& working) {
  working.reserve(std::size_t(n));
  std::vector<DenseEngine> engines(std::size_t(n), first);
  for (std::int32_t k = 2; k <= n; ++k) {
    working.push_back(*first.working);
    engines[std::size_t(k - 1)].working = &working.back();
  }
  return engines;
}

std::vector<RecordedChain> RecordedChains(const std::vector<ChainPlan>& plans) {
  std::vector<RecordedChain> recorded;
  for (const ChainPlan& plan : plans) {
    RecordedChain c;
    c.index = plan.index;
    c.results = ChainFileName("Results", plan.index);
    if (plan.generator == GeneratorKind::kXoshiro256) {
      c.stream = plan.stream;
    } else {
      c.firstState = plan.seed;
      c.drawLimit = plan.drawLimit;
    }
    c.startVE = plan.start.ve;
    c.startVA = plan.start.va;
    c.startVPe = plan.start.vpe;
    recorded.push_back(c);
  }
  return recorded;
}

// From the checks before the chain to the end-of-run summary; the same for
// both engines. Returns chain 1's sums and moments for "Solutions.txt".
template <typename Engine>
ChainState SampleAndReport(const RunOptions& options, const RunSettings& settings, const DerivedCounts& counts,
                           const ModelInputs& inputs, const Engine& engine, const std::string& header,
                           std::ostream& out, std::ostream& err, ProgressMeter& progress, RecordInProgress& run,
                           RunDiagnostics* diagnostics) {
  if (counts.ncycles >= 1) {
    CheckObservations(*inputs.records, settings.ndata, err);
    CheckEffectBound(inputs.effectBound);
    CheckCovariatesVary(settings, *inputs.records);
    const std::vector<double>& dataDiagonal = DataDiagonal(engine);  // a copy only for the dense engine
    CheckEquationsFinite(*inputs.layout, dataDiagonal, *inputs.rhs);
    CheckEquationDiagonals(settings, *inputs.layout, dataDiagonal, InverseDiagonal(engine));
    WarnEmptyLevels(settings, *inputs.records, err);
    WarnAnimalsWithoutRecords(settings, *inputs.records, err);
  }
  const std::int32_t n = options.chains;
  std::vector<ChainPlan> plans =
      PlanChains(options, settings, counts, ObservationVariance(inputs.records->observation, settings.ndata), err);
  // A checkpoint is taken up only when it is this run's, before any file changes.
  const std::string checkpointPath = PathOf(options, kCheckpointFileName);
  CheckpointIdentity identity;
  Checkpoint resumed;
  if (options.resume || options.checkpointMinutes > 0.0) identity = IdentityOf(options, settings);
  if (options.resume) {
    resumed = ReadCheckpoint(checkpointPath);
    const std::string difference = IdentityDifference(resumed.identity, identity);
    if (!difference.empty()) {
      throw RunError("cannot resume: \"" + std::string(kCheckpointFileName) +
                     "\" belongs to another run: " + difference + " (run without --resume to start afresh)");
    }
    for (const ChainSnapshot& c : resumed.chains) {
      if (resumed.chains.size() != std::size_t(n) || c.solution.size() != std::size_t(counts.neq) + 1 ||
          c.mean.size() != c.solution.size() || c.m2.size() != c.solution.size() || c.cycle > counts.ncycles) {
        throw RunError("cannot resume: \"" + std::string(kCheckpointFileName) + "\" does not fit this model (damaged)");
      }
    }
    for (std::int32_t k = 1; k <= n; ++k) {
      const ChainSnapshot& state = resumed.chains[std::size_t(k - 1)];
      const std::string problem =
          ResumeProblem(PathOf(options, ChainFileName("Results", k).c_str()), state.resultsBytes);
      if (!problem.empty()) throw RunError(problem);
      plans[std::size_t(k - 1)].resume = &state;
    }
    err << "repgibbs: resuming from \"" << kCheckpointFileName << "\" at cycle " << resumed.chains[0].cycle + 1
        << " of " << counts.ncycles << (n > 1 ? " (chain 1)" : "") << '\n';
  }
  std::vector<DenseMatrix> working;
  std::vector<Engine> engines = EnginesForChains(engine, n, working);
  std::vector<ChainState> chains(static_cast<std::size_t>(n));
  std::vector<std::string> solutionsPaths;
  for (std::int32_t k = 1; k <= n; ++k) {
    ChainState& chain = chains[std::size_t(k - 1)];
    chain.solution = MakeVector(counts.neq);
    chain.report = MakeVector(counts.nrep);
    chain.moments = MakeSolutionMoments(counts.neq);
    chain.results.path = PathOf(options, ChainFileName("Results", k).c_str());
    chain.results.header = header;
    chain.results.solutionsPath = PathOf(options, ChainFileName("Solutions", k).c_str());
    solutionsPaths.push_back(chain.results.solutionsPath);
  }
  chains[0].console = &out;
  chains[0].progress = &progress;
  progress.chains = n;
  // The prompts went to the console: a console that takes nothing (a full
  // disk, /dev/full) would lose every line of the run.
  if (const std::string lost = LostOutput(out); !lost.empty())
    throw RunError(lost + ": the console lost the prompts; no file was changed");
  // Every check has passed: only now are the results of an earlier run
  // replaced, the files of chains this run does not have included.
  for (const std::string stem : {"Results", "Solutions"}) {
    for (const auto& path : OtherChainFiles(options.directory, stem)) {
      if (ChainOfFileName(stem, path.filename().string()) > n) std::filesystem::remove(path);
    }
  }
  // A fresh start makes the checkpoint of an earlier run obsolete.
  if (!options.resume) std::remove(checkpointPath.c_str());
  for (std::int32_t k = 1; k <= n; ++k) {
    ChainState& chain = chains[std::size_t(k - 1)];
    const ChainSnapshot* state = plans[std::size_t(k - 1)].resume;
    if (state != nullptr) {
      ResumeResults(chain.results, state->resultsBytes, state->resultsRows);
    } else {
      StartResults(chain.results);
    }
  }
  run.record.chains = RecordedChains(plans);
  run.record.checkpointMinutes = options.checkpointMinutes;
  if (options.resume) {
    run.record.resumedAtCycle = resumed.chains[0].cycle + 1;
    std::int32_t slowest = counts.ncycles;
    for (const ChainSnapshot& c : resumed.chains) slowest = std::min(slowest, c.cycle);
    progress.startedAt = std::int64_t(slowest) * settings.chain.lag;
  }
  RecordChainStart(run);
  CheckpointControl checkpoint;
  checkpoint.intervalSeconds = options.checkpointMinutes * 60.0;
  checkpoint.write = [&](const std::vector<ChainSnapshot>& snapshots) {
    WriteCheckpoint(checkpointPath, identity, snapshots);
  };
  RunChains(settings, counts, inputs, engines, plans, chains, solutionsPaths, checkpoint);
  // The run is whole: its checkpoint has served.
  std::remove(checkpointPath.c_str());
  std::remove((checkpointPath + ".partial").c_str());
  if (n > 1) {
    err << "repgibbs: " << (n == 2 ? "chain 2 wrote " : "chains 2 to " + std::to_string(n) + " wrote ")
        << ChainFileName("Results", 2) << (n == 2 ? "" : " to " + ChainFileName("Results", n))
        << (counts.nsaved > 0 ? " and the Solutions files beside them" : "") << '\n';
  }
  ChainState& first = chains[0];
  WriteSummary(out, first.sums, counts, settings.chain.lag);
  if (diagnostics != nullptr) {
    const double m = double(counts.nsaved);
    *diagnostics = RunDiagnostics{first.sums.sumVE / m,
                                  first.sums.sumVA / m,
                                  first.sums.sumVPe / m,
                                  first.finalState,
                                  first.stats.rejectedAttempts,
                                  inputs.effectBound,
                                  counts.neq,
                                  counts.nrep};
  }
  return std::move(first);
}

// What a run with several traits leaves for Solutions.txt.
struct TraitOutcome {
  SolutionMoments moments;
  TraitCovariances sums;
};

// The checks of the observations of one trait, its messages naming it.
void CheckTraitObservations(const DataRecords& records, const RunSettings& settings, std::ostream& err) {
  const std::size_t traits = std::size_t(settings.traits);
  for (std::size_t t = 0; t < traits; ++t) {
    const std::string trait = "trait " + std::to_string(t + 1);
    DataRecords observed;
    observed.observation.push_back(0.0);
    for (std::int32_t k = 1; k <= settings.ndata; ++k) {
      if ((records.observedTraits[std::size_t(k)] >> t) & 1u)
        observed.observation.push_back(records.traitObservations[std::size_t(k) * traits + t]);
    }
    std::ostringstream warnings;
    try {
      CheckObservations(observed, std::int32_t(observed.observation.size() - 1), warnings);
      CheckEffectBound(records.traitBounds[t]);
    } catch (const RunError& e) {
      throw RunError(trait + " (its observed values): " + e.what());
    }
    std::string text = warnings.str();
    for (std::size_t at = text.find("warning: "); at != std::string::npos; at = text.find("warning: ", at + 1))
      text.insert(at + 9, trait + ", ");
    err << text;
  }
}

// The fewest records, pedigree animals and animals with data for T traits:
// the flat prior's draws need more than 2T of each.
void CheckTraitCounts(const RunSettings& settings, const DerivedCounts& counts) {
  if (counts.ncycles < 1) return;
  const std::int32_t least = 2 * settings.traits + 1;
  for (const auto& [n, what] : {std::pair{settings.ndata, "records"}, std::pair{settings.nped, "pedigree animals"},
                                std::pair{settings.nanimdata, "animals with data"}}) {
    if (n < least) {
      throw RunError("with " + std::to_string(settings.traits) + " traits the model needs at least " +
                     std::to_string(least) + " " + what + " (the draws of the covariance matrices need more than " +
                     "twice the number of traits); it has " + std::to_string(n));
    }
  }
}

// The run with several traits from the checks before the chain to the
// end-of-run summary: one chain, both engines.
template <typename Engine>
TraitOutcome SampleAndReportTraits(const RunOptions& options, const RunSettings& settings,
                                   const DerivedCounts& counts, const ModelInputs& inputs, const Engine& engine,
                                   const std::string& header, std::ostream& out, std::ostream& err,
                                   ProgressMeter& progress, RecordInProgress& run, RunDiagnostics* diagnostics) {
  const int traits = settings.traits;
  const std::vector<double> dataDiagonal = DataDiagonal(engine);
  const std::vector<double> inverseDiagonal = InverseDiagonal(engine);
  if (counts.ncycles >= 1) {
    CheckTraitCounts(settings, counts);
    CheckTraitObservations(*inputs.records, settings, err);
    CheckCovariatesVary(settings, *inputs.records);
    CheckEquationsFinite(*inputs.layout, dataDiagonal, *inputs.rhs);
    CheckEquationDiagonals(settings, *inputs.layout, dataDiagonal, inverseDiagonal);
    WarnEmptyLevels(settings, *inputs.records, err);
    WarnAnimalsWithoutRecords(settings, *inputs.records, err);
  }
  const std::int64_t sweeps = std::int64_t(settings.chain.lag) * std::max(counts.ncycles, 0);
  if (options.generator == GeneratorKind::kClassic) err << PeriodWarning(sweeps, counts.neq * traits);

  ResultsWriter results;
  results.path = PathOf(options, "Results.txt");
  results.header = header;
  results.solutionsPath = PathOf(options, "Solutions.txt");
  // Every check has passed: only now are the results of an earlier run replaced.
  for (const std::string stem : {"Results", "Solutions"}) {
    for (const auto& path : OtherChainFiles(options.directory, stem)) std::filesystem::remove(path);
  }
  std::remove(PathOf(options, kCheckpointFileName).c_str());
  StartResults(results);
  RecordedChain recorded;
  recorded.results = "Results.txt";
  if (options.generator == GeneratorKind::kXoshiro256) {
    recorded.stream = options.stream;
  } else {
    recorded.firstState = settings.seed;
  }
  const TraitCovariances start{DiagonalTraitMatrix(traits, 3.0), DiagonalTraitMatrix(traits, 1.0),
                               DiagonalTraitMatrix(traits, 1.0)};
  recorded.startVE = 3.0;
  recorded.startVA = 1.0;
  recorded.startVPe = 1.0;
  run.record.chains = {recorded};
  RecordChainStart(run);

  TraitOutcome outcome;
  outcome.sums = TraitCovariances{ZeroTraitMatrix(traits), ZeroTraitMatrix(traits), ZeroTraitMatrix(traits)};
  outcome.moments = MakeSolutionMoments((counts.neq + 1) * traits - 1);
  TraitCovariances c = start;
  std::vector<double> x = MakeTraitEffects(counts.neq, traits);
  std::vector<double> report(std::size_t(counts.nrep) * std::size_t(traits) + 1, 0.0);
  TraitWork work = MakeTraitWork(inputs, dataDiagonal, inverseDiagonal);
  SamplerStats stats;
  progress.chains = 1;
  const auto chainStart = std::chrono::steady_clock::now();
  double finalState = 0.0;
  try {
    finalState = WithDeviateSource(options.generator, settings.seed, options.stream, options.deviates, [&](auto& source) {
      ContinueTraitChain(inputs, options.covariancePriors, counts, settings.chain.lag, engine, work, x, report, c,
                         outcome.sums, source, stats, 1, [&](std::int32_t cycle) {
                           ClearProgressForConsole(progress);
                           WriteCycleLine(out, TraitCycleLine(cycle, c), cycle);
                           if (cycle > counts.nburn) {
                             AppendResultsRow(results, TraitResultsRow(cycle - counts.nburn, c, report));
                             AddSample(outcome.moments, x);
                           }
                           const double seconds =
                               std::chrono::duration<double>(std::chrono::steady_clock::now() - chainStart).count();
                           ShowProgress(progress, std::int64_t(cycle) * settings.chain.lag, seconds);
                         });
    });
  } catch (const EndlessRejection& rejection) {
    throw RunError(EndlessRejectionMessage(*inputs.layout, rejection));
  }
  EndProgress(progress);
  WriteTraitSummary(out, outcome.sums, counts, settings.chain.lag);
  if (diagnostics != nullptr) {
    const double m = double(counts.nsaved);
    *diagnostics = RunDiagnostics{outcome.sums.r0(0, 0) / m, outcome.sums.g0(0, 0) / m, outcome.sums.p0(0, 0) / m,
                                  finalState, stats.rejectedAttempts, inputs.effectBound, counts.neq, counts.nrep};
  }
  return outcome;
}

// F of every pedigree animal with --inbreeding (and a line on what they are);
// empty without it, when inbreeding is ignored.
std::vector<double> InbreedingIfAsked(const RunOptions& options, const std::vector<PedigreeRecord>& pedigree,
                                      const RunSettings& settings, std::ostream& out) {
  if (!options.inbreeding) return {};
  std::vector<double> f = InbreedingCoefficients(pedigree, settings.nped, "pedi.txt");
  out << InbreedingLine(f) << '\n';
  return f;
}

RecordedAnswers AnswersOf(const RunSettings& settings) {
  return RecordedAnswers{settings.ndata,    settings.nped, settings.nanimdata,         settings.nlev,
                         settings.ncov,     settings.seed, settings.chain.chainLength, settings.chain.burnIn,
                         settings.chain.lag};
}

RunRecord StartRecord(const RunOptions& options) {
  RunRecord record;
  record.version = std::string(ProgramVersion());
  record.arguments = options.arguments;
  record.engine = options.engine == EngineKind::kDense ? "dense" : "sparse";
  record.generator = std::string(GeneratorName(options.generator));
  if (options.generator == GeneratorKind::kXoshiro256) record.stream = options.stream;
  record.deviates = std::string(DeviateName(options.deviates));
  record.priors = options.priors;
  record.inbreeding = options.inbreeding;
  record.sampler = std::string(SamplerName(options.sampler));
  record.traits = options.traits;
  if (options.traits > 0) {
    record.missingObservation = options.missingObservation;
    record.covariancePriors = DescribeCovariancePriors(options.covariancePriors);
  }
  record.started = std::chrono::system_clock::now();
  return record;
}

int Run(std::istream& console, std::ostream& out, std::ostream& err, const RunOptions& options,
        RunDiagnostics* diagnostics, RecordInProgress& run) {
  FreeInput answers = MakeFreeInput(console, "console");
  RunSettings settings = RunDialogue(answers, out, CheckAnswerFitsMemory);
  settings.traits = options.traits;
  settings.missingObservation = options.missingObservation;
  CheckSettings(settings, options.generator == GeneratorKind::kClassic ? SeedRule::kClassic : SeedRule::kAny);
  CheckFilesCanHoldTheRecords(settings, FileBytes(PathOf(options, "data.txt")), FileBytes(PathOf(options, "pedi.txt")));
  run.record.answers = AnswersOf(settings);
  run.path = PathOf(options, kRunRecordFileName);
  run.dataPath = PathOf(options, "data.txt");
  run.pedigreePath = PathOf(options, "pedi.txt");
  run.fingerprintPath = PathOf(options, kFingerprintFileName);
  LoadedModel model = DescribeModel(settings);
  const DerivedCounts& counts = model.counts;
  const EquationLayout& layout = model.layout;
  const bool dense = options.engine == EngineKind::kDense;

  // The dense engine's storage follows from the answers alone; the sparse
  // engine's matrices from what the files hold, so it is checked twice.
  // Every chain beyond the first keeps its own state (and, dense, its own
  // working matrix).
  const double otherChains = double(options.chains - 1) * ExtraChainBytes(counts, dense);
  const std::string chainsAdvice =
      options.chains > 1 ? " (for " + std::to_string(options.chains) + " chains; fewer chains need less)" : "";
  if (dense) {
    CheckMemory(DenseStorageBytes(settings, counts) + otherChains,
                chainsAdvice + "; the sparse engine (the default, without --engine dense) needs far less");
  } else {
    CheckMemory(SparseStorageFloorBytes(settings, counts) + otherChains, chainsAdvice, true);
  }

  // Several traits name their columns in full; one trait's labels go
  // through title.txt as they always have.
  const std::string header = settings.traits > 0
                                 ? TraitHeaderLine(TraitColumnNames(layout, settings.traits))
                                 : HeaderLine(BuildLabels(settings, counts.nlabel, PathOf(options, "title.txt")));

  const auto opener = [&](const char* name) {
    return [path = PathOf(options, name)] { return std::shared_ptr<std::istream>(new std::ifstream(OpenInput(path))); };
  };
  DenseStorage st;
  SparseEquations equations;
  ReadModelFiles(model, opener("data.txt"), opener("pedi.txt"), err, [&](const LoadedModel& m) {
    if (dense) {
      st = AssembleDenseEquations(m);
    } else {
      // Now the design's size is known: check again before building on it.
      CheckMemory(
          SparseStorageFloorBytes(settings, counts, CountDesignEntries(settings, layout, m.records)) + otherChains,
          chainsAdvice, true);
      equations = AssembleSparseEquations(settings, layout, m.records);
    }
  });
  std::vector<double> inbreeding = InbreedingIfAsked(options, model.pedigree, settings, out);
  // A^-1 is all the chain needs of the pedigree.
  const auto releasePedigree = [&] {
    std::vector<PedigreeRecord>().swap(model.pedigree);
    std::vector<double>().swap(inbreeding);
  };

  ProgressMeter progress;
  progress.err = options.quiet ? nullptr : &err;
  progress.terminal = options.errorIsTerminal;
  progress.sharesTerminal = options.errorIsTerminal && options.consoleIsTerminal;
  progress.interval = options.progressEvery;
  progress.total = std::int64_t(settings.chain.lag) * std::max(counts.ncycles, 0);
  progress.burnIn = std::int64_t(settings.chain.lag) * std::max(counts.nburn, 0);
  const SamplingChoices choices{options.priors, options.sampler};
  ChainState first;
  TraitOutcome traits;
  // Both engines, one trait or several: `sample(inputs, engine, traitEngine)`.
  const auto sample = [&](const ModelInputs& inputs, const auto& engine, const auto& traitEngine) {
    if (settings.traits > 0) {
      traits = SampleAndReportTraits(options, settings, counts, inputs, traitEngine, header, out, err, progress, run,
                                     diagnostics);
    } else {
      first = SampleAndReport(options, settings, counts, inputs, engine, header, out, err, progress, run, diagnostics);
    }
  };
  if (dense) {
    BuildInverseRelationship(model.pedigree, st.ainv, inbreeding);
    releasePedigree();
    const DenseEngine engine = MakeDenseEngine(layout, st);
    sample(MakeModelInputs(layout, st.mme.r, model.records, settings.ndata, choices), engine, engine);
  } else {
    const SparseModel sparse = MakeSparseModel(model, std::move(equations), inbreeding);
    releasePedigree();
    sample(MakeModelInputs(layout, sparse.rhs, model.records, settings.ndata, choices), SparseChain{&sparse.engine},
           sparse.engine);
  }

  run.record.chainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.chainStart).count();
  run.record.sweeps = std::int64_t(settings.chain.lag) * std::max(counts.ncycles, 0);

  if (counts.nsaved > 0 && settings.traits > 0) {
    std::vector<double> meanVA;
    for (int t = 0; t < settings.traits; ++t) meanVA.push_back(traits.sums.g0(t, t) / counts.nsaved);
    WriteSolutionsFile(PathOf(options, "Solutions.txt"),
                       TraitSolutionsTable(layout, traits.moments, settings.traits, meanVA));
  } else if (counts.nsaved > 0) {
    WriteSolutionsFile(PathOf(options, "Solutions.txt"),
                       SolutionsTable(layout, first.moments, first.sums.sumVA / counts.nsaved));
  }
  run.record.status = "finished";
  run.record.ended = std::chrono::system_clock::now();
  WriteRunRecord(run.path, run.record);

  out << " Press Enter to end the program" << '\n' << std::flush;
  std::string ignored;
  std::getline(console, ignored);
  return 0;
}

}  // namespace

std::string PeriodWarning(std::int64_t sweeps, std::int32_t neq) {
  if (!ExceedsClassicPeriod(sweeps, neq)) return "";
  return "warning: this run draws about " + std::to_string(EstimatedDraws(sweeps, neq)) + " random numbers (" +
         std::to_string(sweeps) + " sweeps of " + std::to_string(neq) + " equations), more than the " +
         std::to_string(kClassicPeriod) +
         " the default generator gives before it repeats itself, so its later sweeps would reuse earlier numbers; "
         "run with --generator xoshiro256 for a generator whose period no run can reach\n";
}

int RunProgram(std::istream& console, std::ostream& out, std::ostream& err, const RunOptions& options,
               RunDiagnostics* diagnostics) {
  RecordInProgress run;
  run.record = StartRecord(options);
  std::string message;
  try {
    return Run(console, out, err, options, diagnostics, run);
  } catch (const RunError& e) {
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
  if (run.written) {
    run.record.status = "failed";
    run.record.error = message;
    run.record.ended = std::chrono::system_clock::now();
    try {
      WriteRunRecord(run.path, run.record);
    } catch (const RunError&) {
      // The run's own message above says what went wrong; the record keeps "running".
    }
  }
  return 1;
}
