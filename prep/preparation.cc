/*
 * Runs the whole preparation in one pass. PrepareInputs validates the settings and reads the
 * pedigree into an AnimalRegister before the data table, so that records attach to animals already
 * registered; it then numbers the pedigree around the recorded animals and gathers every problem
 * in one Diagnostics. When any error was collected it only formats the report and returns without
 * writing. Otherwise it builds each output text in memory, fingerprints data.txt and pedi.txt, and
 * hands all files to WriteIntoFolder together. FormatReport turns the read summaries, the
 * numbering counts and the chain advice into the aligned text of the report, which ends with the
 * shell line for the next step.
 */
#include "preparation.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "chain_advice.h"
#include "formats/answers_file.h"
#include "formats/preparation_fingerprint.h"
#include "formats/preparation_maps.h"
#include "formats/results_layout.h"
#include "formats/run_folder.h"
#include "identifier_maps.h"
#include "memory_warning.h"
#include "model/run_settings.h"
#include "pedigree_numbering.h"
#include "pedigree_reader.h"
#include "io/user_error.h"
#include "program_inputs.h"
#include "record_reader.h"
#include "staged_output.h"
#include "text_file.h"
#include "unlisted_parents.h"

namespace prep {
namespace {

// The two tables' read summaries, kept together so that FormatReport can print the counts of both
// once reading is done.
struct Counts {
  PedigreeReadSummary pedigree;
  DataReadSummary data;
};

// Where an effect's levels appear. The header of Results.txt has room for
// two digits of a level, so from level 100 on it prints the same label for
// every level, and only repgibbs-summary's full names tell them apart.
std::string FormatLevelsShown(std::int32_t effect, std::int32_t levels) {
  // firstCut stops at the first level whose short label differs from its full name. For example,
  // with 150 levels whose labels match their names up to 99, firstCut ends at 100, so the text
  // gives 1..99 as shown and a shared label from 100 on. If every level matches, firstCut ends at
  // levels + 1 and the first return is taken.
  std::int32_t firstCut = 1;
  while (firstCut <= levels && LevelLabel(effect, firstCut) == LevelName(effect, firstCut)) ++firstCut;
  std::string text = std::to_string(levels) + " levels (";
  if (firstCut > levels) return text + LevelName(effect, 1) + ".." + LevelName(effect, levels) + " in Results.txt)";
  if (firstCut > 1) text += LevelName(effect, 1) + ".." + LevelName(effect, firstCut - 1) + " in Results.txt; ";
  return text + "from level " + std::to_string(firstCut) + " on the header of Results.txt shows \"" +
         LevelLabel(effect, firstCut) + "\", repgibbs-summary names them " + LevelName(effect, firstCut) + ".." +
         LevelName(effect, levels) + ")";
}

// A path as a POSIX shell reads it back: as it is when it holds only
// characters without meaning to the shell, otherwise in single quotes
// (a quote inside written as '\'').
std::string ShellWord(const std::string& path) {
  // An empty path is never plain, so it is written as '' and the shell still passes it on as an
  // argument rather than dropping it.
  const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("_-./+,:@%").find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (plain) return path;
  // Inside single quotes only the quote itself is special. It is closed, escaped and reopened, so
  // a'b becomes 'a'\''b'.
  std::string word = "'";
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The options repgibbs needs for the traits data.txt holds ("" for one).
std::string TraitOptions(const PrepSettings& settings, const RecordSet& records) {
  // One trait adds nothing. Several traits give their count and the number written for a missing
  // observation, with a trailing blank so that the next option or the redirection can follow.
  if (records.traitCount == 1) return "";
  return "--traits " + std::to_string(records.traitCount) + " --missing " + FormatReal(settings.missingObservation) +
         " ";
}

// The options of the next: line after --recommended: the traits of a
// preparation of several (whose sampler has one coding of the fixed effects
// only), or the random effects and the coding and generator the chain's
// shape advises.
std::string NextOptions(const PrepSettings& settings, const RecordSet& records, const ChainAdvice& advice) {
  // Several traits get only the trait options. Otherwise the first character of advice.options is
  // cut off and a blank is added, so the result is either empty or ends in a blank.
  if (records.traitCount != 1) return TraitOptions(settings, records);
  return RandomEffectOptions(settings) + (advice.options.empty() ? "" : advice.options.substr(1) + " ");
}

// An empty fingerprint means errors stopped the preparation. In that case the closing line says
// nothing was written instead of listing the files and the next command.
std::string FormatReport(const PrepSettings& settings, const Counts& counts, const RecordSet& records,
                         const NumberedPedigree& ped, const Diagnostics& diag, const std::string& fingerprint) {
  const bool written = !fingerprint.empty();
  std::string r = "repgibbs-prep report\n";
  auto row = [&](const std::string& label, const std::string& value) {
    r += "  " + label;
    // Values line up in a column after 50 characters of label. A label of 50 characters or more
    // gets a single blank, so the value never touches it.
    r += std::string(label.size() < 50 ? 50 - label.size() : 1, ' ');
    r += value + "\n";
  };
  auto num = [](std::size_t n) { return std::to_string(n); };
  r += "data " + settings.dataPath + " (" + SeparatorName(counts.data.separator) + ")\n";
  row("records read", num(counts.data.linesRead));
  row("records kept (ndata)", num(RecordCount(records)));
  row("records dropped", num(counts.data.DroppedTotal()));
  row("  trait missing", num(counts.data.droppedMissingTrait));
  row("  trait not a number", num(counts.data.droppedBadTrait));
  if (records.traitCount > 1) row("missing observations (kept records)", num(counts.data.missingObservations));
  row("  covariate missing", num(counts.data.droppedMissingCovariate));
  row("  covariate not a number", num(counts.data.droppedBadCovariate));
  row("  fixed-effect class missing", num(counts.data.droppedMissingLevel));
  row("  animal missing", num(counts.data.droppedMissingAnimal));
  // The summary holds 0-based column indexes; adding 1 prints them the way the user counts
  // columns, from 1.
  r += "pedigree " + settings.pedigreePath + " (" + SeparatorName(counts.pedigree.separator) + ", header line " +
       (counts.pedigree.headerLine ? "yes" : "no") + ", animal sire dam in columns " +
       num(counts.pedigree.columns[0] + 1) + " " + num(counts.pedigree.columns[1] + 1) + " " +
       num(counts.pedigree.columns[2] + 1) + ")\n";
  row("pedigree lines read", num(counts.pedigree.linesRead));
  row("identical duplicate lines (one kept)", num(counts.pedigree.identicalDuplicates));
  row("lines with one known parent", num(counts.pedigree.oneParentKnown));
  r += "program numbering\n";
  row("animals with records (nanimdata)", num(ped.nanimdata));
  row("  of these not in the pedigree (founders)", num(ped.foundersAdded));
  // Ancestors without records are nped minus the recorded animals minus the phantom parents. For
  // example, nped 120, nanimdata 90 and 5 phantoms give 25.
  row("ancestors without records", num(ped.nped() - ped.nanimdata - ped.phantoms.size()));
  row("phantom parents (for one known parent)", num(ped.phantoms.size()));
  row("animals in pedi.txt (nped)", num(ped.nped()));
  row("pedigree animals unrelated to records (left out)", num(ped.droppedUnrelated));
  r += "model\n";
  row(records.traitCount > 1 ? "traits" : "trait", records.traitColumn);
  // RandomEffectNumbers is 1-based, so effect e is looked up as e + 1.
  const std::vector<std::size_t> random = RandomEffectNumbers(settings);
  for (std::size_t e = 0; e < records.effects.size(); ++e)
    row((std::find(random.begin(), random.end(), e + 1) != random.end() ? "random effect " : "fixed effect ") +
            num(e + 1) + " " + records.effects[e].column,
        FormatLevelsShown(std::int32_t(e + 1), std::int32_t(records.effects[e].codes.size())) +
            (records.effects[e].dateNote.empty() ? "" : "; " + records.effects[e].dateNote));
  for (std::size_t c = 0; c < records.covariateColumns.size(); ++c) {
    // The covariate's label as Results.txt shows it, wrapped in double quotes.
    std::string whereShown = CovariateLabel(std::int32_t(c + 1));
    whereShown.insert(0, 1, '"');
    whereShown.append("\" in Results.txt");
    row("covariate " + num(c + 1) + " " + records.covariateColumns[c], whereShown);
  }
  row("seed", settings.seed ? std::to_string(*settings.seed) : "program default");
  row("chain / burn-in / lag", settings.chain ? std::to_string(settings.chain->length) + " / " +
                                                    std::to_string(settings.chain->burnIn) + " / " +
                                                    std::to_string(settings.chain->lag)
                                              : "program defaults");
  // The advice uses the chain length that was given, or the program default when no chain was set,
  // so that its rows match the chain repgibbs will run.
  const std::int64_t sweeps = settings.chain ? settings.chain->length : kDefaultChain.chainLength;
  const ChainAdvice advice = AdviseChain(ShapeOf(records, ped, settings), sweeps);
  for (const auto& [label, value] : advice.rows) row(label, value);
  std::string messages = FormatDiagnostics(diag);
  if (!messages.empty()) r += "messages\n" + messages;
  // The next line changes into the output folder, quoted by ShellWord so that blanks or quotes
  // survive, and feeds answers.txt to repgibbs on standard input.
  if (written)
    r += "fingerprint " + fingerprint + " (of data.txt and pedi.txt, also in " + kFingerprintFileName + ")\n" +
         "written to " + settings.outDir + ": data.txt pedi.txt answers.txt animal_map.csv level_map.csv " +
         kDroppedRecordsFile + " " + kFingerprintFileName + " " + kReportFile + "\nnext: cd " +
         ShellWord(settings.outDir) + " && repgibbs --recommended " + NextOptions(settings, records, advice) +
         "< answers.txt\n";
  else
    r += "stopped by the errors above: nothing was written\n";
  return r;
}

// Each of the three counts must be at least 3. Every shortfall becomes its own error, so all of
// them are reported together.
void CheckProgramMinimums(std::size_t ndata, std::size_t nanimdata, std::size_t nped, Diagnostics& diag) {
  auto need = [&](std::size_t value, const char* what) {
    if (value < 3)
      AddError(diag, "too small",
               std::string("only ") + std::to_string(value) + " " + what + ": the program needs at least 3");
  };
  need(ndata, "kept records (ndata)");
  need(nanimdata, "animals with records (nanimdata)");
  need(nped, "pedigree animals (nped)");
}

// The data or the pedigree table; one that cannot be read is named after
// the line (or option) that gives its path.
TextFile ReadTable(const PrepSettings& settings, const std::string& key) {
  // The key chooses the table: "data" reads dataPath, and any other key reads pedigreePath.
  try {
    return ReadTextFile(key == "data" ? settings.dataPath : settings.pedigreePath);
  } catch (const UserError& error) {
    // The read error is rethrown with where the path was set in front of it, such as
    // "model.txt:12: " before the file's own message.
    throw UserError(GivenAt(settings, key) + error.what());
  }
}

}  // namespace

// ValidateSettings and CheckOutputsApart throw before any table is read. The pedigree is read
// first, so ReadRecords registers its animals in the same AnimalRegister, and the two pedigree
// checks see only the pedigree's animals.
PreparationResult PrepareInputs(const PrepSettings& settings) {
  ValidateSettings(settings);
  // Given every file name written into outDir and both input paths, before any work is done.
  CheckOutputsApart(
      settings.outDir,
      {kDataFileName, kPedigreeFileName, kAnswersFileName, kAnimalMapFileName, kLevelMapFileName, kDroppedRecordsFile,
       kReportFile},
      {settings.dataPath, settings.pedigreePath});
  PreparationResult result;
  Diagnostics& diag = result.diagnostics;
  Counts counts;
  AnimalRegister animals;
  RecordSet records;
  {
    TextFile pedigreeFile = ReadTable(settings, "pedigree");
    counts.pedigree = ReadPedigree(pedigreeFile, settings, animals, diag);
  }
  CheckParentRoles(animals, settings.pedigreePath, diag);
  WarnUnlistedParents(animals, settings.unlistedParentOffspring, settings.pedigreePath, diag);
  {
    TextFile dataFile = ReadTable(settings, "data");
    counts.data = ReadRecords(dataFile, settings, animals, records, diag);
  }
  CheckModelColumns(records, settings.dataPath, diag);
  // recordedAnimals lists each animal once, in the order of its first kept record.
  NumberedPedigree ped = NumberPedigree(animals, records.recordedAnimals, settings.dataPath, diag);
  CheckCycles(animals, ped, settings.pedigreePath, diag);
  // Runs even after earlier errors, so the report lists every problem found.
  CheckProgramMinimums(RecordCount(records), ped.nanimdata, ped.nped(), diag);
  WarnMemory(records, ped, settings, diag);

  // Copied before the error check, so a stopped preparation still returns its counts.
  result.ndata = RecordCount(records);
  result.nped = ped.nped();
  result.nanimdata = ped.nanimdata;
  result.phantoms = ped.phantoms.size();

  // Any error stops here: the report is formatted with an empty fingerprint, nothing is written
  // and written stays false.
  if (HasErrors(diag)) {
    result.report = FormatReport(settings, counts, records, ped, diag, "");
    return result;
  }
  std::vector<OutputFile> files;
  // data.txt and pedi.txt go first, so files[0] and files[1] are the texts the fingerprint covers.
  // The fingerprint must exist before the report, which prints it.
  files.push_back({kDataFileName, FormatDataFile(records, ped)});
  files.push_back({kPedigreeFileName, FormatPedigreeFile(ped)});
  const PreparationFingerprint fingerprint = FingerprintOfTexts(files[0].content, files[1].content);
  result.report = FormatReport(settings, counts, records, ped, diag, fingerprint.fingerprint);
  files.push_back({kAnswersFileName, AnswersText(MakeAnswers(records, ped, settings))});
  files.push_back({kAnimalMapFileName, FormatAnimalMap(animals, ped)});
  files.push_back({kLevelMapFileName, FormatLevelMap(records)});
  files.push_back({kDroppedRecordsFile, FormatDroppedRecords(diag)});
  // Renamed into place after every file it vouches for: a preparation cut
  // off half-way leaves an old fingerprint beside new inputs, which the run
  // record and backmap then see as not matching.
  files.push_back({kFingerprintFileName, FormatFingerprintFile(fingerprint)});
  // The report is the last file, after the fingerprint file.
  files.push_back({kReportFile, result.report});
  WriteIntoFolder(settings.outDir, files);
  result.written = true;
  return result;
}

}  // namespace prep
