#include "backmap.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "csv_text.h"
#include "formats/preparation_fingerprint.h"
#include "formats/run_record_reader.h"
#include "io/file_error.h"
#include "prep_error.h"
#include "staged_output.h"
#include "text_fields.h"
#include "text_file.h"

namespace prep {
namespace {

enum class AnimalKind { recorded, ancestor, phantom };

struct MappedAnimal {
  std::string id;
  AnimalKind kind = AnimalKind::recorded;
  bool seen = false;  // listed in the map
};

struct AnimalSolution {
  bool has_additive = false;
  double ebv = 0.0;
  std::string ebv_text, sd_text, reliability_text;
  bool has_permanent = false;
  std::string pe_text, pe_sd_text;
};

std::size_t header_column(const std::vector<std::string>& header, const std::string& name,
                          const std::string& path) {
  auto it = std::find(header.begin(), header.end(), name);
  if (it == header.end())
    throw PrepError(FileLine(path, 1) + "header has no column \"" + name + "\"");
  return static_cast<std::size_t>(it - header.begin());
}

std::vector<MappedAnimal> read_animal_map(const std::string& path) {
  TextFile file = read_text_file(path);
  LineCursor cursor = start_lines(file.content);
  std::string_view line;
  LineFields fields;
  if (!next_line(cursor, line)) throw PrepError(path + ": empty file, expected an animal map");
  split_line(line, Separator::comma, fields);
  std::vector<std::string> header(fields.fields.begin(), fields.fields.end());
  const std::size_t number_col = header_column(header, "number", path);
  const std::size_t id_col = header_column(header, "id", path);
  const std::size_t kind_col = header_column(header, "kind", path);
  const std::size_t needed = std::max({number_col, id_col, kind_col}) + 1;
  std::vector<MappedAnimal> map;
  while (next_line(cursor, line)) {
    if (is_blank_line(line)) continue;
    const std::string where = FileLine(path, std::int64_t(cursor.line_number));
    split_line(line, Separator::comma, fields);
    if (fields.fields.size() < needed)
      throw PrepError(where + "expected " + std::to_string(needed) + " fields, found " +
                      std::to_string(fields.fields.size()));
    auto number = parse_whole(fields.fields[number_col]);
    if (!number || *number < 1 || *number > 0x7FFFFFFF)
      throw PrepError(where + "number must be a whole number >= 1, found \"" +
                      std::string(fields.fields[number_col]) + "\"");
    std::string_view kind = fields.fields[kind_col];
    MappedAnimal animal;
    animal.id = std::string(fields.fields[id_col]);
    animal.seen = true;
    if (kind == "recorded") animal.kind = AnimalKind::recorded;
    else if (kind == "ancestor") animal.kind = AnimalKind::ancestor;
    else if (kind == "phantom") animal.kind = AnimalKind::phantom;
    else throw PrepError(where + "kind must be recorded, ancestor or phantom, found \"" + std::string(kind) + "\"");
    const auto index = static_cast<std::size_t>(*number - 1);
    if (map.size() <= index) map.resize(index + 1);
    if (map[index].seen) throw PrepError(where + "animal number " + std::to_string(*number) + " listed twice");
    map[index] = std::move(animal);
  }
  for (std::size_t k = 0; k < map.size(); ++k)
    if (!map[k].seen) throw PrepError(path + ": animal number " + std::to_string(k + 1) + " is missing");
  return map;
}

void read_solutions(const std::string& path, const std::string& map_path,
                    std::vector<AnimalSolution>& solutions) {
  TextFile file = read_text_file(path);
  LineCursor cursor = start_lines(file.content);
  std::string_view line;
  LineFields fields;
  while (next_line(cursor, line) && is_blank_line(line)) {}
  if (is_blank_line(line)) throw PrepError(path + ": empty file, expected the program's solutions");
  split_line(line, Separator::whitespace, fields);
  std::vector<std::string> header(fields.fields.begin(), fields.fields.end());
  const std::size_t kind_col = header_column(header, "kind", path);
  const std::size_t animal_col = header_column(header, "animal", path);
  const std::size_t mean_col = header_column(header, "mean", path);
  const std::size_t sd_col = header_column(header, "sd", path);
  const std::size_t reliability_col = header_column(header, "reliability", path);
  static const CodeSet no_missing{};
  while (next_line(cursor, line)) {
    if (is_blank_line(line)) continue;
    const std::string where = FileLine(path, std::int64_t(cursor.line_number));
    split_line(line, Separator::whitespace, fields);
    if (fields.fields.size() != header.size())
      throw PrepError(where + "expected " + std::to_string(header.size()) + " fields, found " +
                      std::to_string(fields.fields.size()));
    std::string_view kind = fields.fields[kind_col];
    const bool additive = kind == "additive";
    if (!additive && kind != "permanent") continue;
    auto number = parse_whole(fields.fields[animal_col]);
    if (!number || *number < 1)
      throw PrepError(where + "animal must be a whole number >= 1, found \"" +
                      std::string(fields.fields[animal_col]) + "\"");
    if (static_cast<std::size_t>(*number) > solutions.size())
      throw PrepError(where + "animal " + std::to_string(*number) + " is not in " + map_path + " (" +
                      std::to_string(solutions.size()) +
                      " animals): the solutions and the map come from different preparations");
    AnimalSolution& solution = solutions[static_cast<std::size_t>(*number - 1)];
    if (additive) {
      if (solution.has_additive)
        throw PrepError(where + "second additive row for animal " + std::to_string(*number));
      if (parse_real(fields.fields[mean_col], no_missing, solution.ebv) != ValueStatus::ok)
        throw PrepError(where + "mean must be a number, found \"" + std::string(fields.fields[mean_col]) + "\"");
      solution.has_additive = true;
      solution.ebv_text = std::string(fields.fields[mean_col]);
      solution.sd_text = std::string(fields.fields[sd_col]);
      solution.reliability_text = std::string(fields.fields[reliability_col]);
    } else {
      if (solution.has_permanent)
        throw PrepError(where + "second permanent row for animal " + std::to_string(*number));
      solution.has_permanent = true;
      solution.pe_text = std::string(fields.fields[mean_col]);
      solution.pe_sd_text = std::string(fields.fields[sd_col]);
    }
  }
}

std::string folder_of(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// The run that wrote the solutions must have read the data.txt and
// pedi.txt of the preparation whose map is used: same counts are not
// enough, a new preparation may number the same animals in another order.
void check_same_preparation(const BackmapSettings& settings) {
  const std::string skip = "; give --skip-fingerprint-check to map it anyway";
  const std::string prep_dir = folder_of(settings.animal_map_path);
  const std::string fingerprint_path = prep_dir + "/" + kFingerprintFileName;
  std::string error;
  PreparationFingerprint prepared;
  {
    std::ifstream in(fingerprint_path, std::ios::binary);
    if (!in)
      throw PrepError(fingerprint_path + ": cannot open: the preparation of " + settings.animal_map_path +
                      " has no fingerprint (an older repgibbs-prep?), so " + settings.solutions_path +
                      " cannot be checked against it; prepare again" + skip);
    std::ostringstream text;
    text << in.rdbuf();
    if (!ParseFingerprintFile(text.str(), &prepared, &error)) throw PrepError(fingerprint_path + ": " + error);
  }
  const std::string run_path = folder_of(settings.solutions_path) + "/run.json";
  if (!std::filesystem::exists(run_path))
    throw PrepError("no run.json beside " + settings.solutions_path + ": cannot tell whether it comes from the "
                    "preparation in " + prep_dir + " (fingerprint " + prepared.fingerprint +
                    "); run repgibbs on the prepared files again" + skip);
  RunRecordInputs run;
  if (!ReadRunRecordInputs(run_path, &run, &error)) throw PrepError(error + skip);
  if (run.status != "finished")
    throw PrepError(run_path + ": the run that wrote " + settings.solutions_path + " is \"" + run.status +
                    "\", not finished" + skip);
  const std::string used = FingerprintOfInputs(run.dataSha256, run.pedigreeSha256);
  if (run.dataSha256.empty() || run.pedigreeSha256.empty() || used != prepared.fingerprint)
    throw PrepError(settings.solutions_path + " does not belong to the current preparation: its run read inputs "
                    "with fingerprint " + used + " (" + run_path + "), the preparation in " + prep_dir +
                    " wrote fingerprint " + prepared.fingerprint + " (" + fingerprint_path +
                    "); run repgibbs again on the prepared files, or map with the animal_map.csv of the "
                    "preparation that made them" + skip);
}

}  // namespace

BackmapResult backmap_breeding_values(const BackmapSettings& settings) {
  const std::filesystem::path out_file(settings.out_path);
  check_outputs_apart(out_file.parent_path().string(), {out_file.filename().string()},
                      {settings.solutions_path, settings.animal_map_path});
  const std::vector<MappedAnimal> map = read_animal_map(settings.animal_map_path);
  std::vector<AnimalSolution> solutions(map.size());
  read_solutions(settings.solutions_path, settings.animal_map_path, solutions);
  if (settings.check_fingerprint) check_same_preparation(settings);

  BackmapResult result;
  std::vector<std::uint32_t> order;
  for (std::size_t k = 0; k < map.size(); ++k) {
    if (map[k].kind == AnimalKind::phantom) {
      ++result.phantoms_left_out;
      continue;
    }
    if (!solutions[k].has_additive)
      throw PrepError(settings.solutions_path + ": no additive row for animal " + std::to_string(k + 1) +
                      " (" + map[k].id + " in " + settings.animal_map_path +
                      "): the solutions and the map come from different preparations");
    if (settings.recorded_only && map[k].kind != AnimalKind::recorded) continue;
    order.push_back(static_cast<std::uint32_t>(k));
  }
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return solutions[a].ebv > solutions[b].ebv;
  });

  std::string out = "id,number,ebv,sd,reliability,pe,pe_sd\n";
  for (std::uint32_t k : order) {
    const AnimalSolution& s = solutions[k];
    append_csv_field(out, map[k].id);
    out += ',';
    append_whole(out, k + 1);
    out += ',' + s.ebv_text + ',' + s.sd_text + ',' + s.reliability_text + ',';
    if (s.has_permanent) {
      out += s.pe_text + ',' + s.pe_sd_text;
      ++result.with_permanent_effect;
    } else {
      out += ',';
    }
    out += '\n';
  }
  result.animals_written = order.size();
  std::filesystem::path out_path(settings.out_path);
  write_files_together(out_path.parent_path().string(), {{out_path.filename().string(), out}});
  return result;
}

}  // namespace prep
