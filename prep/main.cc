// repgibbs-prep: from a breeder's own tables to the inputs of repgibbs, and
// from its Solutions.txt back to the breeder's identifiers.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "backmap.h"
#include "prep_error.h"
#include "preparation.h"
#include "prep_settings.h"

namespace {

void print_help() {
  std::cout <<
      "usage:\n"
      "  repgibbs-prep [MODEL_FILE] [--KEY VALUE ...]\n"
      "      reads the data and pedigree tables named in the model description and writes\n"
      "      data.txt, pedi.txt, answers.txt, animal_map.csv, level_map.csv and\n"
      "      prep_report.txt into the output folder; then run there: repgibbs < answers.txt\n"
      "  repgibbs-prep backmap [--dir DIR] [--solutions FILE] [--map FILE] [--out FILE]\n"
      "                        [--recorded-only]\n"
      "      writes the breeding values of Solutions.txt under the original identifiers,\n"
      "      best first (default: DIR/Solutions.txt, DIR/animal_map.csv ->\n"
      "      DIR/breeding_values.csv; DIR defaults to the working directory)\n"
      "\n"
      "model description keys (in MODEL_FILE as `key = value`, or as --key value;\n"
      "the command line wins; paths in the file are relative to the file):\n";
  for (const auto& key : prep::setting_keys()) {
    std::string name = key.key;
    std::cout << "  " << name << std::string(name.size() < 20 ? 20 - name.size() : 1, ' ') << key.meaning
              << "\n";
  }
  std::cout << "\nexit status: 0 written, 1 stopped by errors in the data, 2 wrong usage or unreadable file\n";
}

// Splits "--key value" and "--key=value" pairs; `flags` take no value.
bool take_option(const std::vector<std::string>& args, std::size_t& i, std::string& key,
                 std::string& value, const std::vector<std::string>& flags = {}) {
  const std::string& arg = args[i];
  if (arg.rfind("--", 0) != 0) return false;
  key = arg.substr(2);
  if (auto equals = key.find('='); equals != std::string::npos) {
    value = key.substr(equals + 1);
    key = key.substr(0, equals);
    return true;
  }
  for (const auto& flag : flags)
    if (key == flag) {
      value.clear();
      return true;
    }
  if (i + 1 >= args.size()) throw prep::PrepError("option --" + key + " needs a value");
  value = args[++i];
  return true;
}

int run_backmap(const std::vector<std::string>& args) {
  prep::BackmapSettings settings;
  std::string dir, solutions, map, out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string key, value;
    if (!take_option(args, i, key, value, {"recorded-only", "help"}))
      throw prep::PrepError("backmap: unexpected argument \"" + args[i] + "\" (see --help)");
    if (key == "dir") dir = value;
    else if (key == "solutions") solutions = value;
    else if (key == "map") map = value;
    else if (key == "out") out = value;
    else if (key == "recorded-only") settings.recorded_only = true;
    else if (key == "help") {
      print_help();
      return 0;
    } else throw prep::PrepError("backmap: unknown option --" + key + " (see --help)");
  }
  auto in_dir = [&](const std::string& given, const std::string& fallback) {
    if (!given.empty()) return given;
    return dir.empty() ? fallback : dir + "/" + fallback;
  };
  settings.solutions_path = in_dir(solutions, "Solutions.txt");
  settings.animal_map_path = in_dir(map, "animal_map.csv");
  settings.out_path = in_dir(out, "breeding_values.csv");
  prep::BackmapResult result = prep::backmap_breeding_values(settings);
  std::cout << "wrote " << result.animals_written << " animals to " << settings.out_path << " ("
            << result.with_permanent_effect << " with a permanent environmental effect; "
            << result.phantoms_left_out << " phantom parents left out)\n";
  return 0;
}

int run_prep(const std::vector<std::string>& args) {
  prep::PrepSettings settings;
  // The model file first, so that options on the command line override it.
  std::vector<std::pair<std::string, std::string>> overrides;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string key, value;
    if (!take_option(args, i, key, value, {"help"})) {
      prep::read_model_file(settings, args[i]);
      continue;
    }
    if (key == "help") {
      print_help();
      return 0;
    }
    if (key == "model") prep::read_model_file(settings, value);
    else overrides.emplace_back(key, value);
  }
  for (const auto& [key, value] : overrides) prep::apply_setting(settings, key, value, "", "option --" + key);
  prep::PreparationResult result = prep::prepare_inputs(settings);
  std::cout << result.report;
  return result.written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.empty()) {
      print_help();
      return 2;
    }
    if (args.front() == "backmap") return run_backmap({args.begin() + 1, args.end()});
    return run_prep(args);
  } catch (const prep::PrepError& error) {
    std::cerr << "repgibbs-prep: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "repgibbs-prep: " << error.what() << "\n";
    return 2;
  }
}
