#include "driver/run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "driver/dialogue.h"
#include "io/command_line.h"
#include "io/free_input.h"
#include "io/input_paths.h"
#include "io/run_error.h"
#include "model/data_file.h"
#include "model/design.h"
#include "model/equation_layout.h"
#include "model/model_checks.h"
#include "model/inbreeding.h"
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
#include "sampler/chain.h"
#include "sampler/dense_engine.h"
#include "sampler/deviate_buffer.h"
#include "sampler/generators/draw_budget.h"
#include "sampler/generators/xoshiro256.h"
#include "sampler/sparse_engine.h"

namespace {

constexpr std::size_t kBufferSize = 2048;  // deviates formed ahead of the sweep

std::string PathOf(const RunOptions& options, const char* name) {
  return options.directory == "." ? std::string(name) : options.directory + "/" + name;
}

// Opens an input file for reading without ever creating it.
std::ifstream OpenInput(const std::string& path, const char* name) {
  if (const std::string problem = DirectoryProblem(path); !problem.empty()) {
    throw RunError(std::string("\"") + name + "\"" + problem + " (it must be the file in the working directory)");
  }
  std::ifstream in(path);
  if (!in) {
    throw RunError(std::string("cannot open \"") + name + "\": " + std::strerror(errno) +
                   " (it must be in the working directory)");
  }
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

struct RunOutput {
  std::ostream* out;
  ResultsWriter* results;
  SolutionMoments* solutions;
  RecordInProgress* run;
  ProgressMeter* progress;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The chain with its per-cycle output, for one engine and one source of
// deviates; returns the sums of the saved cycles.
template <typename Engine, typename Source>
ChainSums ChainWithOutput(const RunSettings& settings, const DerivedCounts& counts, const ModelInputs& inputs,
                          Engine& engine, std::vector<double>& solution, std::vector<double>& report, Source& source,
                          SamplerStats& stats, RunOutput output) {
  VarianceComponents vc;  // VE 3.0, VA 1.0, VPe 1.0
  std::ostream& out = *output.out;
  const auto start = std::chrono::steady_clock::now();
  const ChainSums sums = RunChain(inputs, counts, settings.chain.lag, engine, solution, report, vc, source, stats,
                  [&](std::int32_t cycle) {
                    ClearProgressForConsole(*output.progress);
                    out << CycleLine(cycle, vc) << '\n' << std::flush;
                    if (cycle > counts.nburn) {
                      AppendResultsRow(*output.results, ResultsRow(cycle - counts.nburn, vc, report));
                      AddSample(*output.solutions, solution);
                    }
                    ShowProgress(*output.progress, std::int64_t(cycle) * settings.chain.lag, SecondsSince(start));
                  });
  EndProgress(*output.progress);
  return sums;
}

// From the zeroing of the solution vector to the end-of-run summary; the
// same for both engines.
template <typename Engine>
ChainSums SampleAndReport(const RunSettings& settings, const DerivedCounts& counts, const ModelInputs& inputs,
                     Engine& engine, std::vector<double>& solution, std::vector<double>& report, RunOutput output,
                     GeneratorKind generator, std::uint64_t stream, DeviateKind deviates, std::ostream& err,
                          RunDiagnostics* diagnostics) {
  if (counts.ncycles >= 1) {
    CheckObservations(*inputs.records, settings.ndata, err);
    CheckEffectBound(inputs.effectBound);
    CheckCovariatesVary(settings, *inputs.records);
    const std::vector<double>& dataDiagonal = DataDiagonal(engine);  // a copy only for the dense engine
    CheckEquationsFinite(*inputs.layout, dataDiagonal, *inputs.rhs);
    CheckEquationDiagonals(settings, *inputs.layout, dataDiagonal, InverseDiagonal(engine));
    WarnEmptyLevels(settings, *inputs.records, err);
  }
  // Every check has passed: only now are the results of an earlier run replaced.
  StartResults(*output.results);
  RecordChainStart(*output.run);
  std::fill(solution.begin(), solution.end(), 0.0);
  SamplerStats stats;
  ChainSums sums;
  double finalState = 0.0;
  try {
    if (generator == GeneratorKind::kXoshiro256) {
      auto source = MakeDeviateBuffer(LongPeriodStream(settings.seed, stream), kBufferSize, deviates);
      sums = ChainWithOutput(settings, counts, inputs, engine, solution, report, source, stats, output);
    } else {
      err << PeriodWarning(std::int64_t(settings.chain.lag) * std::max(counts.ncycles, 0), counts.neq);
      if (IsValidClassicState(settings.seed)) {
        // Whole-number states step faster in integers, to the same numbers.
        auto source = MakeDeviateBuffer(WholeClassicGenerator{static_cast<std::uint64_t>(settings.seed)},
                                        kBufferSize, deviates);
        sums = ChainWithOutput(settings, counts, inputs, engine, solution, report, source, stats, output);
        finalState = double(ConsumedState(source).state);
      } else {
        auto source = MakeDeviateBuffer(SeedState{settings.seed}, kBufferSize, deviates);
        sums = ChainWithOutput(settings, counts, inputs, engine, solution, report, source, stats, output);
        finalState = ConsumedState(source).state;
      }
    }
  } catch (const EndlessRejection& rejection) {
    throw RunError(EndlessRejectionMessage(*inputs.layout, rejection));
  }
  WriteSummary(*output.out, sums, counts, settings.chain.lag);
  if (diagnostics != nullptr) {
    const double n = double(counts.nsaved);
    *diagnostics = RunDiagnostics{sums.sumVE / n, sums.sumVA / n, sums.sumVPe / n, finalState, stats.rejectedAttempts,
                                  inputs.effectBound, counts.neq, counts.nrep};
  }
  return sums;
}

std::vector<PedigreeRecord> ReadPedigreeFile(const RunOptions& options, const RunSettings& settings, std::ostream& err) {
  std::ifstream pedi = OpenInput(PathOf(options, "pedi.txt"), "pedi.txt");
  return ReadPedigree(pedi, "pedi.txt", settings.nped, err);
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
  return RecordedAnswers{settings.ndata, settings.nped,  settings.nanimdata,         settings.nlev,
                         settings.ncov,  settings.seed,  settings.chain.chainLength, settings.chain.burnIn,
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
  record.started = std::chrono::system_clock::now();
  return record;
}

int Run(std::istream& console, std::ostream& out, std::ostream& err, const RunOptions& options,
        RunDiagnostics* diagnostics, RecordInProgress& run) {
  FreeInput answers = MakeFreeInput(console, "console");
  const RunSettings settings = RunDialogue(answers, out, CheckAnswerFitsMemory);
  CheckSettings(settings, options.generator == GeneratorKind::kClassic ? SeedRule::kClassic : SeedRule::kAny);
  CheckFilesCanHoldTheRecords(settings, FileBytes(PathOf(options, "data.txt")),
                              FileBytes(PathOf(options, "pedi.txt")));
  run.record.answers = AnswersOf(settings);
  run.path = PathOf(options, kRunRecordFileName);
  run.dataPath = PathOf(options, "data.txt");
  run.pedigreePath = PathOf(options, "pedi.txt");
  run.fingerprintPath = PathOf(options, kFingerprintFileName);
  const DerivedCounts counts = DeriveCounts(settings);
  const EquationLayout layout = MakeEquationLayout(settings, counts);
  const bool dense = options.engine == EngineKind::kDense;

  // Storage. The dense engine sizes everything now, from the answers; the
  // sparse engine sizes its matrices from what the files hold.
  DenseStorage st;
  if (dense) {
    CheckMemory(DenseStorageBytes(settings, counts),
                "; the sparse engine (the default, without --engine dense) needs far less");
    st = CreateDenseStorage(settings, counts);
  } else {
    CheckMemory(SparseStorageFloorBytes(settings, counts), "", true);
    st.records = CreateDataRecords(settings);
    st.solution = MakeVector(counts.neq);
    st.report = MakeVector(counts.nrep);
  }

  const std::vector<std::string> labels = BuildLabels(settings, counts.nlabel, PathOf(options, "title.txt"));
  ResultsWriter results;
  results.path = PathOf(options, "Results.txt");
  results.header = HeaderLine(labels);
  results.solutionsPath = PathOf(options, "Solutions.txt");

  {
    std::ifstream data = OpenInput(PathOf(options, "data.txt"), "data.txt");
    ReadDataFile(data, "data.txt", settings, counts, st.records, err);
  }
  // Now the design's size is known: check again before building on it.
  if (!dense) CheckMemory(SparseStorageFloorBytes(settings, counts, CountDesignEntries(settings, layout, st.records)), "", true);
  SolutionMoments solutions = MakeSolutionMoments(counts.neq);
  ChainSums sums;
  ProgressMeter progress;
  progress.err = options.quiet ? nullptr : &err;
  progress.terminal = options.errorIsTerminal;
  progress.sharesTerminal = options.errorIsTerminal && options.consoleIsTerminal;
  progress.interval = options.progressEvery;
  progress.total = std::int64_t(settings.chain.lag) * std::max(counts.ncycles, 0);
  progress.burnIn = std::int64_t(settings.chain.lag) * std::max(counts.nburn, 0);
  const RunOutput output{&out, &results, &solutions, &run, &progress};
  if (dense) {
    AssembleEquations(settings, layout, st.records, st.design, st.mme);
    const std::vector<PedigreeRecord> pedigree = ReadPedigreeFile(options, settings, err);
    BuildInverseRelationship(pedigree, st.ainv, InbreedingIfAsked(options, pedigree, settings, out));
    DenseEngine engine{&layout, &st.mme.c, &st.ainv, &st.design, &st.working};
    const ModelInputs inputs{&layout, &st.mme.r, &st.records, settings.ndata, st.records.effectBound,
                             SamplingChoices{options.priors, options.sampler}};
    sums = SampleAndReport(settings, counts, inputs, engine, st.solution, st.report, output, options.generator,
                           options.stream, options.deviates, err,
                    diagnostics);
  } else {
    SparseEquations equations = AssembleSparseEquations(settings, layout, st.records);
    std::vector<double> rhs = std::move(equations.r);
    SparseRows ainv;
    {
      const std::vector<PedigreeRecord> pedigree = ReadPedigreeFile(options, settings, err);
      ainv = BuildSparseInverseRelationship(pedigree, settings.nped, InbreedingIfAsked(options, pedigree, settings, out));
    }
    const SparseEngine engine = MakeSparseEngine(layout, std::move(equations), std::move(ainv));
    SparseChain chain{&engine};
    const ModelInputs inputs{&layout, &rhs, &st.records, settings.ndata, st.records.effectBound,
                             SamplingChoices{options.priors, options.sampler}};
    sums = SampleAndReport(settings, counts, inputs, chain, st.solution, st.report, output, options.generator,
                           options.stream, options.deviates, err,
                    diagnostics);
  }

  run.record.chainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.chainStart).count();
  run.record.sweeps = std::int64_t(settings.chain.lag) * std::max(counts.ncycles, 0);

  if (counts.nsaved > 0) {
    WriteSolutionsFile(PathOf(options, "Solutions.txt"), SolutionsTable(layout, solutions, sums.sumVA / counts.nsaved));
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
    message = "not enough memory for this model";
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
