/*
 * Runs the summary tool from its arguments to finished outputs. RunSummaryTool parses the command
 * line and turns run folders into chain files. Before anything is read, it rejects outputs that
 * would overwrite an input, a run's file or one another. It then builds the report and adds the
 * run's burn-in, lag and sampler, the preparation's level names, notes and optional breeding
 * values. It writes the table to `out` and each chosen file atomically, and turns failures into
 * messages on `err` and an exit status.
 */
#include "summary_tool.h"

#include <filesystem>
#include <limits>
#include <map>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "breeding_values.h"
#include "chain_origins.h"
#include "command_line.h"
#include "csv_table.h"
#include "draws_csv.h"
#include "formats/atomic_file.h"
#include "formats/preparation_maps.h"
#include "formats/run_folder.h"
#include "formats/run_record_reader.h"
#include "html_report.h"
#include "io/user_error.h"
#include "io/command_line.h"
#include "io/file_error.h"
#include "io/input_paths.h"
#include "run_directory.h"
#include "run_record_notes.h"
#include "summary_report.h"
#include "text_table.h"

namespace summary {

namespace {

// The file of a run folder read (its chains, its solutions) that `output`
// would overwrite, however spelled: a name the run gives a file in one of
// those folders, or one of its files under another name (a link); "" when
// none.
std::string RunFileOverwritten(const std::string& output, const std::vector<std::string>& inputs) {
  namespace fs = std::filesystem;
  // Filesystem failures go into `error` instead of throwing; the output usually does not exist
  // yet, so weakly_canonical resolves only the part of the path that does.
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(output, error), error);
  for (const std::string& input : inputs) {
    const fs::path folder = fs::path(input).parent_path();
    // A name the run gives a file counts even when no such file exists yet. An input given without
    // a folder lives in the current one.
    const std::string role = RunFolderFileRole(resolved.filename().string());
    if (!role.empty() && fs::equivalent(resolved.parent_path(), folder.empty() ? "." : folder, error))
      return (folder / resolved.filename()).string() + ", " + role + " beside " + input;
    // Catches other spellings of a file the folder already holds, such as a link, by comparing
    // files rather than names.
    for (const fs::path& owned : RunFolderFiles(folder))
      if (SameFile(output, owned.string()))
        return owned.string() + ", " + RunFolderFileRole(owned.filename().string()) + " beside " + input;
  }
  return "";
}

// An output that would overwrite an input, a file of a run it reads, or that
// is a directory, is a wrong command line: nothing is read or written.
void CheckOutputPaths(const CommandLine& cl) {
  // The names of the levels beside the draws, when there are any.
  const std::string labelsPath = cl.drawsCsvPath.empty() ? "" : DrawsLabelsPath(cl.drawsCsvPath);
  // Four outputs, the level-names file included because writing the draws CSV also writes it; an
  // empty path is an option not given.
  const std::pair<const char*, const std::string*> outputs[] = {{"--csv", &cl.csvPath},
                                                                {"--html", &cl.htmlPath},
                                                                {"--draws-csv", &cl.drawsCsvPath},
                                                                {"--draws-csv (its level names)", &labelsPath}};
  for (const auto& [option, path] : outputs) {
    if (path->empty()) continue;
    if (const std::string problem = DirectoryProblem(*path); !problem.empty()) {
      throw UserError(std::string(option) + " " + *path + problem + "; give the name of the file to write");
    }
    for (const std::string& input : cl.resultFiles) {
      if (SameFile(*path, input)) {
        throw UserError(std::string(option) + " " + *path + " is the input " + input +
                         ": writing it would overwrite the chain; give another file name");
      }
    }
    if (!cl.solutionsPath.empty() && SameFile(*path, cl.solutionsPath)) {
      throw UserError(std::string(option) + " " + *path + " is the input " + cl.solutionsPath +
                       " (--solutions): writing it would overwrite the breeding values; give another file name");
    }
    std::vector<std::string> inputs = cl.resultFiles;
    if (!cl.solutionsPath.empty()) inputs.push_back(cl.solutionsPath);
    if (const std::string owned = RunFileOverwritten(*path, inputs); !owned.empty()) {
      throw UserError(std::string(option) + " " + *path + " would overwrite " + owned +
                       "; give a file name that is none of a run's files");
    }
  }
  // Each pair is checked once, after every output has passed alone: four outputs give six pairs,
  // and the first clash in option order is reported.
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
      if (!outputs[i].second->empty() && !outputs[j].second->empty() &&
          SameFile(*outputs[i].second, *outputs[j].second)) {
        throw UserError(std::string(outputs[i].first) + " and " + outputs[j].first + " name the same file, " +
                         *outputs[i].second + "; give different names");
      }
    }
  }
}

// The breeder's names of the levels, from the maps of the preparation in
// the run's folder when its fingerprint matches the inputs the run read.
PreparationNames NamesOf(const std::string& firstResults, SummaryReport& report) {
  const std::string folder = std::filesystem::path(firstResults).parent_path().string();
  std::string why;
  PreparationNames names = ReadPreparationNames(folder, RunRecordBeside(firstResults), &why);
  if (!why.empty()) report.notes.push_back("levels and animals are shown by number: " + why);
  // Keyed by effect and level, so a repeated pair keeps the last level read. Only parameters with
  // an effect above zero are relabelled, as column and code; the rest keep their labels.
  std::map<std::pair<std::int64_t, std::int64_t>, const MappedLevel*> byLevel;
  for (const MappedLevel& level : names.levels) byLevel[{level.effect, level.level}] = &level;
  for (ParameterDraws& p : report.draws.parameters) {
    const auto found = byLevel.find({p.effect, p.level});
    if (p.effect > 0 && found != byLevel.end()) p.label = found->second->column + ": " + found->second->code;
  }
  if (!names.levels.empty() || !names.animals.empty())
    report.notes.push_back("levels and animals are named as in the preparation in " + names.folder + " (" +
                           kLevelMapFileName + ", " + kAnimalMapFileName +
                           "; its fingerprint matches the inputs of the run)");
  return names;
}

RunMethod RunMethodOf(const std::string& firstResults) {
  RunRecordInputs inputs;
  std::string record;
  // Without a readable run record both fields stay empty, which the report takes as unknown.
  if (!ReadRunRecordBeside(firstResults, &inputs, &record)) return {};
  return {inputs.sampler, inputs.deviates};
}

// The run's burn-in and lag: from the command line, or from the run record
// that repgibbs writes beside Results.txt; unknown otherwise.
RunChainSettings RunChainSettingsOf(const CommandLine& cl) {
  // A lag given on the command line wins, with its burn-in as given. The run record is used only
  // when it holds a lag of at least one and a burn-in of at least zero; otherwise both stay -1.
  // front() needs at least one result file.
  if (cl.runLag >= 1) return {cl.runBurnIn, cl.runLag, "command line"};
  RunRecordInputs inputs;
  std::string record;
  if (ReadRunRecordBeside(cl.resultFiles.front(), &inputs, &record) && inputs.lag >= 1 && inputs.burnIn >= 0)
    return {inputs.burnIn, inputs.lag, record};
  return {};
}

}  // namespace

void KeepFreedMemoryForReuse() {
#ifdef __GLIBC__
  // Blocks below 32 << 20 bytes (32 MiB) come from the heap, not from mmap, so freeing one keeps
  // its pages for the next parameter's arrays.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // The heap is never shrunk on its own; only the malloc_trim calls between reading and
  // summarising give memory back.
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
#endif
}

// A bad command line or a clashing output gives 2 before any chain is read. A missing run folder,
// or a failure while reading, summarising or writing, gives 1.
int RunSummaryTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  CommandLine cl;
  try {
    cl = ParseCommandLine(arguments);
  } catch (const UserError& e) {
    err << "repgibbs-summary: " << e.what() << '\n';
    return 2;
  }
  if (cl.help) {
    out << UsageText();
    return 0;
  }
  if (cl.version) {
    out << VersionText("repgibbs-summary");
    return 0;
  }
  for (const std::string& note : cl.notes) err << "repgibbs-summary: note: " << note << '\n';
  // A folder without chains is an input that is not there, as a missing file.
  try {
    cl.resultFiles = ExpandRunDirectories(cl.resultFiles);
  } catch (const UserError& e) {
    err << "repgibbs-summary: " << e.what() << '\n';
    return 1;
  }
  try {
    CheckOutputPaths(cl);
  } catch (const UserError& e) {
    err << "repgibbs-summary: " << e.what() << '\n';
    return 2;
  }
  try {
    SummaryReport report = BuildSummaryReport(cl.resultFiles, cl.selection);
    report.run = RunChainSettingsOf(cl);
    report.method = RunMethodOf(cl.resultFiles.front());
    const PreparationNames names = NamesOf(cl.resultFiles.front(), report);
    std::vector<std::string> runNotes = RunRecordNotes(cl.resultFiles);
    for (std::string& note : ChainOriginNotes(cl.resultFiles)) runNotes.push_back(std::move(note));
    for (std::string& note : CopiedChainNotes(report.draws)) runNotes.push_back(std::move(note));
    // Notes on the run record and the chains' origins go ahead of every note gathered so far.
    report.notes.insert(report.notes.begin(), runNotes.begin(), runNotes.end());
    if (!cl.solutionsPath.empty()) {
      report.breedingValues = ReadBreedingValues(cl.solutionsPath);
      report.breedingValues.animalIds = names.animals;
      if (const auto& pooled = report.breedingValues.chains; pooled.size() > 1) {
        std::string files;
        // Joined with commas: files a and b give "a, b".
        for (std::size_t k = 0; k < pooled.size(); ++k) files += (k ? ", " : "") + pooled[k];
        report.notes.push_back("breeding values: the Solutions files of " + std::to_string(pooled.size()) +
                               " chains pooled (" + files + "): posterior mean and SD over all their samples");
      }
      // Inserted after the run notes above, so it ends up first of all.
      if (const std::string note = SolutionsOriginNote(cl.solutionsPath, cl.resultFiles.front()); !note.empty())
        report.notes.insert(report.notes.begin(), note);
      if (cl.htmlPath.empty())
        report.notes.push_back("--solutions " + cl.solutionsPath +
                               ": the breeding values go into the HTML report only; give --html FILE to see them");
    }
    // The table goes to `out` first and then each file is written whole. If a later write fails,
    // the table and any files already written stay, and the status is 1.
    WriteTextTable(report, out);
    if (!cl.csvPath.empty()) WriteFileAtomically(cl.csvPath, FormatCsv(report));
    if (!cl.drawsCsvPath.empty()) {
      WriteFileAtomically(cl.drawsCsvPath, FormatDrawsCsv(report.draws));
      if (const std::string labels = FormatDrawsLabels(report.draws); !labels.empty())
        WriteFileAtomically(DrawsLabelsPath(cl.drawsCsvPath), labels);
    }
    if (!cl.htmlPath.empty()) WriteFileAtomically(cl.htmlPath, RenderHtmlReport(report));
    return 0;
  } catch (const UserError& e) {
    err << "repgibbs-summary: " << e.what() << '\n';
  } catch (const std::exception& e) {
    err << "repgibbs-summary: unexpected error: " << e.what() << '\n';
  }
  return 1;
}

}  // namespace summary
