/*
 * Checks the settings, creates the output directory, draws the pedigree and the true effects from
 * one random source seeded by options.seed, and then writes the four files through PendingFile
 * objects. All four files are finished before any is committed. The commits run in the listed
 * order, with answers.txt last.
 */
#include "simulate_run.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "data_writer.h"
#include "formats/run_folder.h"
#include "random_source.h"
#include "simulated_pedigree.h"
#include "small_files.h"
#include "text_output.h"
#include "trait_truth.h"
#include "true_effects.h"

namespace simulate {

void RunSimulation(const SimulateOptions& options) {
  // The check runs before anything touches the disk, so a bad setting throws UsageError before any
  // directory is created.
  CheckSimulateOptions(options);
  const std::filesystem::path dir(options.outDir);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // create_directories reports no error when the directory already exists, and ec may be empty
  // when a file of that name is in the way, so is_directory catches that case and the message
  // covers it.
  if (ec || !std::filesystem::is_directory(dir))
    throw std::runtime_error("cannot create output directory " + dir.string() +
                             (ec ? ": " + ec.message() : ": a file of that name exists"));

  RandomSource rng = MakeRandomSource(options.seed);
  // The share is rounded to a whole count: 1000 animals with 2/3 gives llround(666.67) = 667
  // animals with records.
  const std::int64_t nanimdata = std::llround(options.withRecords * static_cast<double>(options.animals));
  // With several traits the pedigree's breeding values are standard ones,
  // which G0 then correlates.
  const bool traits = options.traits > 0;
  const SimulatedPedigree pedigree = SimulatePedigree(options.animals, options.generations, nanimdata,
                                                      traits ? 1.0 : options.va, rng, options.sires);
  const TraitTruth traitTruth = traits ? DrawTraitTruth(options, pedigree, rng) : TraitTruth{};
  // With several traits, the first trait's effects serve as the TrueEffects that WriteDataFile and
  // WriteAnswersFile take.
  const TrueEffects truth = traits ? traitTruth.traits[0] : DrawTrueEffects(options, nanimdata, rng);

  PendingFile data(dir, kDataFileName);
  PendingFile pedi(dir, kPedigreeFileName);
  PendingFile truthFile(dir, "truth.txt");
  PendingFile answers(dir, kAnswersFileName);
  // WriteDataFile and WritePedigreeFile both draw from rng, so reordering these calls changes the
  // output for a given seed.
  WriteDataFile(data, options, pedigree, truth, rng, traits ? &traitTruth : nullptr);
  WritePedigreeFile(pedi, pedigree, options.pedigreeOrder, rng);
  if (traits) {
    WriteTraitTruthFile(truthFile, options, pedigree, traitTruth);
  } else {
    WriteTruthFile(truthFile, options, pedigree, truth);
  }
  WriteAnswersFile(answers, options, pedigree, truth);
  for (PendingFile* file : {&data, &pedi, &truthFile, &answers}) FinishWriting(*file);
  // answers.txt last: its presence tells that the set is complete.
  for (PendingFile* file : {&data, &pedi, &truthFile, &answers}) Commit(*file);
}

}  // namespace simulate
