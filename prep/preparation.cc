#include "preparation.h"

#include "formats/answers_file.h"
#include "formats/preparation_fingerprint.h"
#include "formats/results_layout.h"
#include "identifier_maps.h"
#include "memory_warning.h"
#include "pedigree_numbering.h"
#include "pedigree_reader.h"
#include "program_inputs.h"
#include "record_reader.h"
#include "staged_output.h"
#include "unlisted_parents.h"
#include "text_file.h"

namespace prep {
namespace {

struct Counts {
  PedigreeReadSummary pedigree;
  DataReadSummary data;
};

// Where an effect's levels appear. The header of Results.txt has room for
// two digits of a level, so from level 100 on it prints the same label for
// every level, and only repgibbs-summary's full names tell them apart.
std::string format_levels_shown(std::int32_t effect, std::int32_t levels) {
  std::int32_t first_cut = 1;
  while (first_cut <= levels && LevelLabel(effect, first_cut) == LevelName(effect, first_cut)) ++first_cut;
  std::string text = std::to_string(levels) + " levels (";
  if (first_cut > levels) return text + LevelName(effect, 1) + ".." + LevelName(effect, levels) + " in Results.txt)";
  if (first_cut > 1) text += LevelName(effect, 1) + ".." + LevelName(effect, first_cut - 1) + " in Results.txt; ";
  return text + "from level " + std::to_string(first_cut) + " on the header of Results.txt shows \"" +
         LevelLabel(effect, first_cut) + "\", repgibbs-summary names them " + LevelName(effect, first_cut) + ".." +
         LevelName(effect, levels) + ")";
}

std::string format_report(const PrepSettings& settings, const Counts& counts, const RecordSet& records,
                          const NumberedPedigree& ped, const Diagnostics& diag, const std::string& fingerprint) {
  const bool written = !fingerprint.empty();
  std::string r = "repgibbs-prep report\n";
  auto row = [&](const std::string& label, const std::string& value) {
    r += "  " + label;
    r += std::string(label.size() < 50 ? 50 - label.size() : 1, ' ');
    r += value + "\n";
  };
  auto num = [](std::size_t n) { return std::to_string(n); };
  r += "data " + settings.data_path + " (" + separator_name(counts.data.separator) + ")\n";
  row("records read", num(counts.data.lines_read));
  row("records kept (ndata)", num(records.trait.size()));
  row("records dropped", num(counts.data.dropped_total()));
  row("  trait missing", num(counts.data.dropped_missing_trait));
  row("  trait not a number", num(counts.data.dropped_bad_trait));
  row("  covariate missing", num(counts.data.dropped_missing_covariate));
  row("  covariate not a number", num(counts.data.dropped_bad_covariate));
  row("  fixed-effect class missing", num(counts.data.dropped_missing_level));
  row("  animal missing", num(counts.data.dropped_missing_animal));
  r += "pedigree " + settings.pedigree_path + " (" + separator_name(counts.pedigree.separator) +
       ", header line " + (counts.pedigree.header_line ? "yes" : "no") + ", animal sire dam in columns " +
       num(counts.pedigree.columns[0] + 1) + " " + num(counts.pedigree.columns[1] + 1) + " " +
       num(counts.pedigree.columns[2] + 1) + ")\n";
  row("pedigree lines read", num(counts.pedigree.lines_read));
  row("identical duplicate lines (one kept)", num(counts.pedigree.identical_duplicates));
  row("lines with one known parent", num(counts.pedigree.one_parent_known));
  r += "program numbering\n";
  row("animals with records (nanimdata)", num(ped.nanimdata));
  row("  of these not in the pedigree (founders)", num(ped.founders_added));
  row("ancestors without records", num(ped.nped() - ped.nanimdata - ped.phantoms.size()));
  row("phantom parents (for one known parent)", num(ped.phantoms.size()));
  row("animals in pedi.txt (nped)", num(ped.nped()));
  row("pedigree animals unrelated to records (left out)", num(ped.dropped_unrelated));
  r += "model\n";
  row("trait", records.trait_column);
  for (std::size_t e = 0; e < records.effects.size(); ++e)
    row("fixed effect " + num(e + 1) + " " + records.effects[e].column,
        format_levels_shown(std::int32_t(e + 1), std::int32_t(records.effects[e].codes.size())));
  for (std::size_t c = 0; c < records.covariate_columns.size(); ++c)
  {
    std::string where_shown = CovariateLabel(std::int32_t(c + 1));
    where_shown.insert(0, 1, '"');
    where_shown.append("\" in Results.txt");
    row("covariate " + num(c + 1) + " " + records.covariate_columns[c], where_shown);
  }
  row("seed", settings.seed ? std::to_string(*settings.seed) : "program default");
  row("chain / burn-in / lag",
      settings.chain ? std::to_string(settings.chain->length) + " / " + std::to_string(settings.chain->burn_in) +
                           " / " + std::to_string(settings.chain->lag)
                     : "program defaults");
  std::string messages = format_diagnostics(diag);
  if (!messages.empty()) r += "messages\n" + messages;
  if (written)
    r += "fingerprint " + fingerprint + " (of data.txt and pedi.txt, also in " + kFingerprintFileName + ")\n" +
         "written to " + settings.out_dir +
         ": data.txt pedi.txt answers.txt animal_map.csv level_map.csv " + kDroppedRecordsFile + " " + kFingerprintFileName + " " + kReportFile +
         "\nnext: cd " + settings.out_dir + " && repgibbs < answers.txt\n";
  else
    r += "stopped by the errors above: nothing was written\n";
  return r;
}

void check_program_minimums(std::size_t ndata, std::size_t nanimdata, std::size_t nped,
                            Diagnostics& diag) {
  auto need = [&](std::size_t value, const char* what) {
    if (value < 3)
      add_error(diag, "too small", std::string("only ") + std::to_string(value) + " " + what +
                                       ": the program needs at least 3");
  };
  need(ndata, "kept records (ndata)");
  need(nanimdata, "animals with records (nanimdata)");
  need(nped, "pedigree animals (nped)");
}

}  // namespace

PreparationResult prepare_inputs(const PrepSettings& settings) {
  validate_settings(settings);
  check_outputs_apart(settings.out_dir,
                      {"data.txt", "pedi.txt", "answers.txt", "animal_map.csv", "level_map.csv",
                       kDroppedRecordsFile, kReportFile},
                      {settings.data_path, settings.pedigree_path});
  PreparationResult result;
  Diagnostics& diag = result.diagnostics;
  Counts counts;
  AnimalRegister animals;
  RecordSet records;
  {
    TextFile pedigree_file = read_text_file(settings.pedigree_path);
    counts.pedigree = read_pedigree(pedigree_file, settings, animals, diag);
  }
  check_parent_roles(animals, settings.pedigree_path, diag);
  warn_unlisted_parents(animals, settings.unlisted_parent_offspring, settings.pedigree_path, diag);
  {
    TextFile data_file = read_text_file(settings.data_path);
    counts.data = read_records(data_file, settings, animals, records, diag);
  }
  check_model_columns(records, settings.data_path, diag);
  NumberedPedigree ped = number_pedigree(animals, records.recorded_animals, settings.data_path, diag);
  check_cycles(animals, ped, settings.pedigree_path, diag);
  check_program_minimums(records.trait.size(), ped.nanimdata, ped.nped(), diag);
  warn_memory(records, ped, settings, diag);

  result.ndata = records.trait.size();
  result.nped = ped.nped();
  result.nanimdata = ped.nanimdata;
  result.phantoms = ped.phantoms.size();

  if (has_errors(diag)) {
    result.report = format_report(settings, counts, records, ped, diag, "");
    return result;
  }
  std::vector<OutputFile> files;
  files.push_back({"data.txt", format_data_file(records, ped)});
  files.push_back({"pedi.txt", format_pedigree_file(ped)});
  const PreparationFingerprint fingerprint = FingerprintOfTexts(files[0].content, files[1].content);
  result.report = format_report(settings, counts, records, ped, diag, fingerprint.fingerprint);
  files.push_back({"answers.txt", AnswersText(make_answers(records, ped, settings))});
  files.push_back({"animal_map.csv", format_animal_map(animals, ped)});
  files.push_back({"level_map.csv", format_level_map(records)});
  files.push_back({kDroppedRecordsFile, format_dropped_records(diag)});
  // Renamed into place after every file it vouches for: a preparation cut
  // off half-way leaves an old fingerprint beside new inputs, which the run
  // record and backmap then see as not matching.
  files.push_back({kFingerprintFileName, FormatFingerprintFile(fingerprint)});
  files.push_back({kReportFile, result.report});
  write_files_together(settings.out_dir, files);
  result.written = true;
  return result;
}

}  // namespace prep
