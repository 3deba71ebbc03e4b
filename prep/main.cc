// repgibbs-prep: from a breeder's own tables to the inputs of repgibbs, and
// from its Solutions.txt back to the breeder's identifiers.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "backmap.h"
#include "io/command_line.h"
#include "io/write_limits.h"
#include "prep_error.h"
#include "prep_settings.h"
#include "preparation.h"

namespace {

void PrintHelp() {
  std::cout
      << "Usage: repgibbs-prep [MODEL_FILE] [--KEY VALUE ...]\n"
         "  or:  repgibbs-prep backmap [--dir DIR] [--solutions FILE] [--map FILE] [--out FILE] [--recorded-only]\n"
         "                              [--skip-fingerprint-check]\n"
         "\n"
         "The first form reads the data and pedigree tables named in the model description\n"
         "and writes data.txt, pedi.txt, answers.txt, animal_map.csv, level_map.csv,\n"
         "dropped_records.csv, prep_fingerprint.txt and prep_report.txt into the output\n"
         "folder; then run there: repgibbs < answers.txt\n"
         "\n"
         "The second (backmap) writes the breeding values of Solutions.txt under the original\n"
         "identifiers, best first. It refuses solutions whose run (run.json beside them) did not\n"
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
               "  --dir DIR             folder of the run (default: the working directory)\n"
               "  --solutions FILE      Solutions.txt of the run (default DIR/Solutions.txt)\n"
               "  --map FILE            animal_map.csv of the preparation (default DIR/animal_map.csv)\n"
               "  --out FILE            the table to write (default DIR/breeding_values.csv)\n"
               "  --recorded-only       only animals with records\n"
               "  --skip-fingerprint-check  map without checking that the solutions come from\n"
               "                        this preparation (for runs without run.json)\n"
               "\n"
               "Options:\n"
               "  --model FILE          the model description (the same as MODEL_FILE)\n"
               "  --help                show this text and exit\n"
               "  --version             show the version and exit\n"
               "\n"
               "Exit status: 0 written, 1 stopped by errors in the data, 2 wrong usage or unreadable file.\n";
}

// One line per option. Every other --KEY of RunPrep is a setting key with a
// value, which ApplySetting checks.
constexpr OptionSpec kPrepOptions[] = {kHelpOption, kVersionOption, {"--model", "FILE"}};
constexpr OptionSpec kBackmapOptions[] = {
    kHelpOption,       kVersionOption,    {"--dir", "DIR"},        {"--solutions", "FILE"},
    {"--map", "FILE"}, {"--out", "FILE"}, {"--recorded-only", ""}, {"--skip-fingerprint-check", ""},
};

int RunBackmap(const std::vector<std::string>& args) {
  prep::BackmapSettings settings;
  std::string dir, solutions, map, out;
  for (const auto& [name, value] : SplitCommandLine(args, kBackmapOptions)) {
    if (name == "--help") {
      PrintHelp();
      return 0;
    } else if (name == "--version") {
      std::cout << VersionText("repgibbs-prep");
      return 0;
    } else if (name == "--dir")
      dir = value;
    else if (name == "--solutions")
      solutions = value;
    else if (name == "--map")
      map = value;
    else if (name == "--out")
      out = value;
    else if (name == "--recorded-only")
      settings.recordedOnly = true;
    else if (name == "--skip-fingerprint-check")
      settings.checkFingerprint = false;
    else
      throw prep::PrepError("backmap: unexpected argument '" + value + "' (see --help)");
  }
  auto inDir = [&](const std::string& given, const std::string& fallback) {
    if (!given.empty()) return given;
    return dir.empty() ? fallback : dir + "/" + fallback;
  };
  settings.solutionsPath = inDir(solutions, "Solutions.txt");
  settings.animalMapPath = inDir(map, "animal_map.csv");
  settings.outPath = inDir(out, "breeding_values.csv");
  prep::BackmapResult result = prep::BackmapBreedingValues(settings);
  std::cout << "wrote " << result.animalsWritten << " animals to " << settings.outPath << " ("
            << result.withPermanentEffect << " with a permanent environmental effect; " << result.phantomsLeftOut
            << " phantom parents left out)\n";
  return 0;
}

int RunPrep(const std::vector<std::string>& args) {
  prep::PrepSettings settings;
  // The model file first, so that options on the command line override it.
  std::vector<std::pair<std::string, std::string>> overrides;
  // An unknown --key is named as such, also when no value follows it (the
  // split would otherwise only say that its value is missing).
  const bool helpOrVersion = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "--help" || arg == "-h" || arg == "--version";
  });
  for (const std::string& arg : args) {
    if (arg == "--" || helpOrVersion) break;
    if (arg.size() <= 2 || !arg.starts_with("--")) continue;
    const std::string name = arg.substr(0, arg.find('='));
    const bool programOption = std::any_of(std::begin(kPrepOptions), std::end(kPrepOptions),
                                           [&](const OptionSpec& option) { return option.name == name; });
    if (!programOption) prep::CheckSettingKey(name.substr(2), "option " + name + ": ");
  }
  for (const auto& [name, value] : SplitCommandLine(args, kPrepOptions, true)) {
    if (name == "--help") {
      PrintHelp();
      return 0;
    } else if (name == "--version") {
      std::cout << VersionText("repgibbs-prep");
      return 0;
    } else if (name.empty() || name == "--model")
      prep::ReadModelFile(settings, value);
    else
      overrides.emplace_back(name.substr(2), value);
  }
  for (const auto& [key, value] : overrides) prep::ApplySetting(settings, key, value, "", "option --" + key + ": ");
  prep::PreparationResult result = prep::PrepareInputs(settings);
  // A preparation stopped by errors in the data reports on standard error.
  (result.written ? std::cout : std::cerr) << result.report;
  return result.written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  FailWritesPastTheFileSizeLimit();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // Like the other programs: a wrong command line is one line on standard
    // error, the help only when asked for.
    if (args.empty()) {
      std::cerr << "repgibbs-prep: no model description given (repgibbs-prep MODEL_FILE; see --help)\n";
      return 2;
    }
    if (args.front() == "backmap") return RunBackmap({args.begin() + 1, args.end()});
    return RunPrep(args);
  } catch (const prep::PrepError& error) {
    std::cerr << "repgibbs-prep: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "repgibbs-prep: " << error.what() << "\n";
    return 2;
  }
}
