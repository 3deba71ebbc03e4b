/*
 * Builds the run record in stages as the run advances. StartRecord copies the options and the
 * start time into a fresh record. RecordAnswers adds the dialogue's answers and the paths of the
 * record and its inputs in the run folder. RecordChainStart digests the data and pedigree files,
 * reads the preparation fingerprint and writes the first version. RecordChainEnd stores the
 * chains' wall time and sweeps. RecordFinished or RecordFailure then sets the final status and
 * writes the record again. RecordChainStart reads the paths RecordAnswers sets, so it must come
 * after it, and RecordChainEnd measures from the time RecordChainStart stores.
 */
#include "driver/run_recording.h"

#include "formats/chain_files.h"
#include "formats/run_folder.h"
#include "io/command_line.h"
#include "io/user_error.h"

RecordInProgress StartRecord(const RunOptions& options) {
  RecordInProgress run;
  RunRecord& record = run.record;
  record.version = std::string(ProgramVersion());
  record.arguments = options.arguments;
  record.recommended = options.recommended;
  record.engine = options.engine == EngineKind::kDense ? "dense" : "sparse";
  record.generator = std::string(GeneratorName(options.generator));
  // Only the long-period generator has streams; for the others the record's stream stays as
  // RunRecord leaves it by default.
  if (options.generator == GeneratorKind::kXoshiro256) record.stream = options.stream;
  record.deviates = std::string(DeviateName(options.deviates));
  record.priors = options.priors;
  record.inbreeding = options.inbreeding;
  record.fixedCoding = std::string(FixedCodingName(options.fixedCoding));
  record.randomEffects = options.randomEffects;
  record.sampler = std::string(SamplerName(options.sampler));
  record.traits = options.traits;
  // The missing code and the covariance priors belong to the multi-trait model only, so a
  // single-trait record carries neither.
  if (options.traits > 0) {
    record.missingObservation = options.missingObservation;
    record.covariancePriors = DescribeCovariancePriors(options.covariancePriors);
  }
  // The wall-clock time is used for the start and end stamps; the chain's duration uses the steady
  // clock instead, set in RecordChainStart.
  record.started = std::chrono::system_clock::now();
  return run;
}

void RecordAnswers(RecordInProgress& run, const RunSettings& settings, const RunOptions& options) {
  run.record.answers =
      RecordedAnswers{settings.ndata,    settings.nped, settings.nanimdata,         settings.nlev,
                      settings.ncov,     settings.seed, settings.chain.chainLength, settings.chain.burnIn,
                      settings.chain.lag};
  run.path = InRunFolder(options.directory, kRunRecordFileName);
  run.dataPath = InRunFolder(options.directory, kDataFileName);
  run.pedigreePath = InRunFolder(options.directory, kPedigreeFileName);
  run.fingerprintPath = InRunFolder(options.directory, kFingerprintFileName);
}

std::vector<RecordedChain> RecordedChains(const std::vector<ChainPlan>& plans) {
  std::vector<RecordedChain> recorded;
  for (const ChainPlan& plan : plans) {
    RecordedChain c;
    c.index = plan.index;
    c.results = ChainFileName(kResultsStem, plan.index);
    // A chain is reproduced either by its stream (long-period generator) or by its first seed
    // state and draw limit (the other generators), so only one of the two is filled.
    if (plan.generator == GeneratorKind::kXoshiro256) {
      c.stream = plan.stream;
    } else {
      c.firstState = plan.seed;
      c.drawLimit = plan.drawLimit;
    }
    c.startVE = plan.start.ve;
    c.startVA = plan.start.va;
    c.startVPe = plan.start.vpe;
    c.startVef = plan.start.vef;
    recorded.push_back(c);
  }
  return recorded;
}

void RecordChainStart(RecordInProgress& run) {
  // The digests are taken when the chain starts, not when the files were read, so they describe
  // the inputs the record claims the chain ran on.
  run.record.data = DigestFile(run.dataPath);
  run.record.pedigree = DigestFile(run.pedigreePath);
  run.record.preparation = ReadPreparation(run.fingerprintPath, run.record.data, run.record.pedigree);
  // The steady time is taken before the write, so the time WriteRunRecord takes is counted in
  // chainSeconds.
  run.chainStart = std::chrono::steady_clock::now();
  WriteRunRecord(run.path, run.record);
  // Set only after WriteRunRecord returns; if it throws, `written` stays false and RecordFailure
  // later writes nothing.
  run.written = true;
}

void RecordChainEnd(RecordInProgress& run, std::int64_t sweeps) {
  // Seconds as a double, measured from chainStart; before RecordChainStart has run, chainStart is
  // the clock's epoch value.
  run.record.chainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.chainStart).count();
  run.record.sweeps = sweeps;
}

void RecordFinished(RecordInProgress& run) {
  run.record.status = "finished";
  run.record.ended = std::chrono::system_clock::now();
  WriteRunRecord(run.path, run.record);
}

void RecordFailure(RecordInProgress& run, const std::string& message) {
  // A run that fails before RecordChainStart leaves no record on disk, and none is created for the
  // failure.
  if (!run.written) return;
  run.record.status = "failed";
  run.record.error = message;
  run.record.ended = std::chrono::system_clock::now();
  // Only UserError is caught here; any other exception from the write leaves this function.
  try {
    WriteRunRecord(run.path, run.record);
  } catch (const UserError&) {
    // The run's own message says what went wrong; the record keeps "running".
  }
}
