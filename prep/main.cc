// repgibbs-prep: from a breeder's own tables to the inputs of repgibbs, and
// from its Solutions.txt back to the breeder's identifiers.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "backmap.h"
#include "formats/chain_files.h"
#include "io/command_line.h"
#include "io/standard_output.h"
#include "io/write_limits.h"
#include "io/user_error.h"
#include "prep_settings.h"
#include "preparation.h"

namespace {

using Argument = CommandArgument;

// What a backmap command line says.
struct BackmapCommandLine {
  // `settings` keeps its defaults for the paths until RunBackmap rebuilds them from `dir` and the
  // three file options.
  prep::BackmapSettings settings;
  // Empty means the option was not given; a given path is then used as written, not placed under
  // `dir`.
  std::string dir, solutions, map, out;
  bool help = false, version = false;
};

// What a preparation's command line says: the model file is read where it
// stands, so that options on the command line after it override it.
struct PrepCommandLine {
  prep::PrepSettings settings;
  // Each --KEY VALUE not known as a program option, kept with the leading "--" removed, to be
  // applied after all model files were read.
  std::vector<std::pair<std::string, std::string>> overrides;
  bool help = false, version = false;
};

template <typename CommandLine>
void Help(CommandLine& c, const Argument&) {
  c.help = true;
}
template <typename CommandLine>
void Version(CommandLine& c, const Argument&) {
  c.version = true;
}
template <typename CommandLine>
bool HelpOrVersion(const CommandLine& c) {
  return c.help || c.version;
}

// In the order of --help.
constexpr Option<BackmapCommandLine> kBackmapOptions[] = {
    {"--dir", "DIR", "  --dir DIR             folder of the run (default: the working directory)\n",
     [](BackmapCommandLine& c, const Argument& a) { c.dir = a.value; }},
    {"--solutions", "FILE",
     "  --solutions FILE      Solutions.txt of the run (default DIR/Solutions.txt); the\n"
     "                        Solutions.chain<k>.txt beside it are pooled with it, a file\n"
     "                        named Solutions.chain<k>.txt is taken alone\n",
     [](BackmapCommandLine& c, const Argument& a) { c.solutions = a.value; }},
    {"--map", "FILE", "  --map FILE            animal_map.csv of the preparation (default DIR/animal_map.csv)\n",
     [](BackmapCommandLine& c, const Argument& a) { c.map = a.value; }},
    {"--out", "FILE", "  --out FILE            the table to write (default DIR/breeding_values.csv)\n",
     [](BackmapCommandLine& c, const Argument& a) { c.out = a.value; }},
    {"--recorded-only", "", "  --recorded-only       only animals with records\n",
     [](BackmapCommandLine& c, const Argument&) { c.settings.recordedOnly = true; }},
    {"--skip-fingerprint-check", "",
     "  --skip-fingerprint-check  map without checking that the solutions come from\n"
     "                        this preparation (for runs without run.json)\n",
     [](BackmapCommandLine& c, const Argument&) { c.settings.checkFingerprint = false; }},
    {"--help", "", "", Help<BackmapCommandLine>},
    {"--version", "", "", Version<BackmapCommandLine>},
    {"", "", "",
     [](BackmapCommandLine&, const Argument& a) {
       // The entry with an empty name takes any other argument, and backmap accepts no free
       // arguments.
       throw UserError("backmap: unexpected argument '" + a.value + "' (see --help)");
     }},
};

// In the order of --help. Every other --KEY is a setting key with a value,
// which ApplySetting checks.
constexpr Option<PrepCommandLine> kPrepOptions[] = {
    {"--model", "FILE", "  --model FILE          the model description (the same as MODEL_FILE)\n",
     [](PrepCommandLine& c, const Argument& a) { prep::ReadModelFile(c.settings, a.value); }},
    {"--help", "", "  --help                show this text and exit\n", Help<PrepCommandLine>},
    {"--version", "", "  --version             show the version and exit\n", Version<PrepCommandLine>},
    {"", "", "", [](PrepCommandLine& c, const Argument& a) { prep::ReadModelFile(c.settings, a.value); }},
    {kOtherOptions, "VALUE", "",
     [](PrepCommandLine& c, const Argument& a) { c.overrides.emplace_back(a.name.substr(2), a.value); }},
};

// The setting keys are listed from SettingKeys, so the help follows the keys ApplySetting knows.
void PrintHelp() {
  std::cout
      << "Usage: repgibbs-prep [MODEL_FILE] [--KEY VALUE ...]\n"
         "  or:  repgibbs-prep backmap [--dir DIR] [--solutions FILE] [--map FILE] [--out FILE] [--recorded-only]\n"
         "                              [--skip-fingerprint-check]\n"
         "\n"
         "The first form reads the data and pedigree tables named in the model description\n"
         "and writes data.txt, pedi.txt, answers.txt, animal_map.csv, level_map.csv,\n"
         "dropped_records.csv, prep_fingerprint.txt and prep_report.txt into the output\n"
         "folder; then run there: repgibbs --recommended < answers.txt\n"
         "\n"
         "The second (backmap) writes the breeding values of Solutions.txt under the original\n"
         "identifiers, best first (of a run with several traits, each trait in its columns\n"
         "ebv_t,sd_t,reliability_t,pe_t,pe_sd_t, sorted by trait 1); of a run of several\n"
         "chains (repgibbs --chains), all chains\n"
         "pooled: posterior mean and SD over all their samples. It refuses solutions whose run (run.json beside them) "
         "did not\n"
         "read the data.txt and pedi.txt of the preparation whose map it uses\n"
         "(prep_fingerprint.txt beside animal_map.csv).\n"
         "\n"
         "Model description (in MODEL_FILE as `key = value`, or as --key value;\n"
         "the command line wins; paths in the file are relative to the file):\n";
  for (const auto& key : prep::SettingKeys()) {
    const std::string name = std::string("--") + key.key + (*key.choices ? std::string(" ") + key.choices : "");
    // A name too long for its column puts the meaning on a line of its own.
    const std::string gap = name.size() < 22 ? std::string(22 - name.size(), ' ') : "\n" + std::string(24, ' ');
    std::cout << "  " << name << gap << key.meaning << "\n";
  }
  std::cout << "\n"
               "Backmap options:\n"
            << OptionsHelp(kBackmapOptions)
            << "\n"
               "Options:\n"
            << OptionsHelp(kPrepOptions)
            << "\n"
               "Exit status: 0 written, 1 stopped by errors in the data, 2 wrong usage or unreadable file.\n";
}

int RunBackmap(const std::vector<std::string>& args) {
  BackmapCommandLine c;
  // HelpOrVersion is passed so the parse can consult whether --help or --version has been seen.
  ApplyCommandLine(args, kBackmapOptions, c, HelpOrVersion<BackmapCommandLine>);
  if (c.help) {
    PrintHelp();
    return 0;
  }
  if (c.version) {
    std::cout << VersionText("repgibbs-prep");
    return 0;
  }
  prep::BackmapSettings& settings = c.settings;
  // For example, dir "run1" and no --map gives "run1/animal_map.csv"; --map x.csv gives "x.csv",
  // whatever dir is.
  auto inDir = [&](const std::string& given, const std::string& fallback) {
    if (!given.empty()) return given;
    return c.dir.empty() ? fallback : c.dir + "/" + fallback;
  };
  settings.solutionsPath = inDir(c.solutions, ChainFileName(kSolutionsStem, 1));
  settings.animalMapPath = inDir(c.map, kAnimalMapFileName);
  settings.outPath = inDir(c.out, "breeding_values.csv");
  prep::BackmapResult result = prep::BackmapBreedingValues(settings);
  std::cout << "wrote " << result.animalsWritten << " animals to " << settings.outPath << " ("
            << result.withPermanentEffect << " with a permanent environmental effect; " << result.phantomsLeftOut
            << " phantom parents left out)\n";
  if (result.randomLevelsWritten > 0) {
    // The levels file is reported beside the output: "res/bv.csv" gives
    // "res/random_effect_levels.csv"; an output without a folder gives just the file name.
    const std::filesystem::path levels = std::filesystem::path(settings.outPath).parent_path() / prep::kRandomLevelsFileName;
    std::cout << "wrote " << result.randomLevelsWritten << " levels of random effects to " << levels.string() << '\n';
  }
  // More than one chain file means pooling; the list is printed so the user sees which chains were
  // used.
  if (result.chainFiles.size() > 1) {
    std::cout << "breeding values of " << result.chainFiles.size()
              << " chains pooled (posterior mean and SD over all their samples):";
    for (const std::string& file : result.chainFiles) std::cout << ' ' << file;
    std::cout << '\n';
  }
  return 0;
}

int RunPrep(const std::vector<std::string>& args) {
  // An unknown --key is named as such, also when no value follows it (the
  // split would otherwise only say that its value is missing).
  const bool helpOrVersion = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "--help" || arg == "-h" || arg == "--version";
  });
  // Checks unknown keys before parsing; the check stops at "--" and is skipped entirely when help
  // or version is asked for.
  for (const std::string& arg : args) {
    if (arg == "--" || helpOrVersion) break;
    if (arg.size() <= 2 || !arg.starts_with("--")) continue;
    // "--milk=3" is checked as "--milk"; arguments that name a program option are not setting
    // keys.
    const std::string name = arg.substr(0, arg.find('='));
    const bool programOption = std::any_of(std::begin(kPrepOptions), std::end(kPrepOptions),
                                           [&](const auto& option) { return option.name == name; });
    if (!programOption) prep::CheckSettingKey(name.substr(2), "option " + name + ": ");
  }
  PrepCommandLine c;
  ApplyCommandLine(args, kPrepOptions, c, HelpOrVersion<PrepCommandLine>);
  if (c.help) {
    PrintHelp();
    return 0;
  }
  if (c.version) {
    std::cout << VersionText("repgibbs-prep");
    return 0;
  }
  // Overrides are applied only after every model file was read, so a --KEY value replaces the
  // model file's value for that key.
  for (const auto& [key, value] : c.overrides) prep::ApplySetting(c.settings, key, value, "", "option --" + key + ": ");
  prep::PreparationResult result = prep::PrepareInputs(c.settings);
  // A preparation stopped by errors in the data reports on standard error.
  (result.written ? std::cout : std::cerr) << result.report;
  // Exit status 1 means errors in the data; wrong usage and unreadable files end with status 2
  // through the exception handlers in main.
  return result.written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Set up before any output is written by either command.
  FailWritesPastTheFileSizeLimit();
  CheckStandardOutputAtExit("repgibbs-prep");
  // The program name is dropped; an empty list means no arguments at all.
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // Like the other programs: a wrong command line is one line on standard
    // error, the help only when asked for.
    if (args.empty()) {
      std::cerr << "repgibbs-prep: no model description given (repgibbs-prep MODEL_FILE; see --help)\n";
      return 2;
    }
    // "backmap" counts only as the first argument, and the rest is passed on without it.
    if (args.front() == "backmap") return RunBackmap({args.begin() + 1, args.end()});
    return RunPrep(args);
  } catch (const UserError& error) {
    std::cerr << "repgibbs-prep: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "repgibbs-prep: " << error.what() << "\n";
    return 2;
  }
}
