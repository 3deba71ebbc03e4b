#include "backmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "formats/csv_fields.h"
#include "formats/pooled_solutions.h"
#include "formats/preparation_fingerprint.h"
#include "formats/run_record_reader.h"
#include "io/file_error.h"
#include "io/user_error.h"
#include "staged_output.h"
#include "text_fields.h"
#include "text_file.h"

namespace prep {
namespace {

std::string FolderOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// The run record beside the solutions and the fingerprint beside the map.
std::string RunRecordPath(const BackmapSettings& settings) {
  return FolderOf(settings.solutionsPath) + "/" + kRunRecordFileName;
}
std::string FingerprintPath(const BackmapSettings& settings) {
  return FolderOf(settings.animalMapPath) + "/" + kFingerprintFileName;
}

enum class AnimalKind { kRecorded, kAncestor, kPhantom };

struct MappedAnimal {
  std::string id;
  AnimalKind kind = AnimalKind::kRecorded;
  bool seen = false;  // listed in the map
};

// An animal's estimates of one trait (the only one, or one of a run with
// several traits).
struct TraitSolution {
  double ebv = 0.0;
  std::string ebvText, sdText, reliabilityText;
  std::string peText, peSdText;
};

struct AnimalSolution {
  bool hasAdditive = false;
  bool hasPermanent = false;
  std::vector<TraitSolution> traits;
};

// The columns of the estimates in Solutions.txt: "mean sd reliability" of
// a single-trait run (suffix ""), "mean_t sd_t reliability_t" of every
// trait t of a run with several (suffix "_t").
// "name" followed by `suffix`.
std::string Suffixed(const char* name, const std::string& suffix) {
  std::string text(name);
  text.append(suffix);
  return text;
}

std::vector<std::string> TraitSuffixes(const std::vector<std::string>& header) {
  if (std::find(header.begin(), header.end(), "mean") != header.end()) return {""};
  std::vector<std::string> suffixes;
  const auto next = [&] { return Suffixed("_", std::to_string(suffixes.size() + 1)); };
  while (std::find(header.begin(), header.end(), Suffixed("mean", next())) != header.end()) suffixes.push_back(next());
  return suffixes.empty() ? std::vector<std::string>{""} : suffixes;
}

std::size_t HeaderColumn(const std::vector<std::string>& header, const std::string& name, const std::string& path) {
  auto it = std::find(header.begin(), header.end(), name);
  if (it == header.end()) throw UserError(FileLine(path, 1) + "header has no column \"" + name + "\"");
  return static_cast<std::size_t>(it - header.begin());
}

std::vector<MappedAnimal> ReadAnimalMap(const std::string& path) {
  TextFile file = ReadTextFile(path);
  LineCursor cursor = StartLines(file.content);
  std::string_view line;
  LineFields fields;
  if (!NextLine(cursor, line)) throw UserError(path + ": empty file, expected an animal map");
  SplitLine(line, Separator::kComma, fields);
  std::vector<std::string> header(fields.fields.begin(), fields.fields.end());
  const std::size_t numberCol = HeaderColumn(header, "number", path);
  const std::size_t idCol = HeaderColumn(header, "id", path);
  const std::size_t kindCol = HeaderColumn(header, "kind", path);
  const std::size_t needed = std::max({numberCol, idCol, kindCol}) + 1;
  std::vector<MappedAnimal> map;
  while (NextLine(cursor, line)) {
    if (IsBlankLine(line)) continue;
    const std::string where = FileLine(path, std::int64_t(cursor.lineNumber));
    SplitLine(line, Separator::kComma, fields);
    if (fields.fields.size() < needed)
      throw UserError(where + "expected " + std::to_string(needed) + " fields, found " +
                      std::to_string(fields.fields.size()));
    auto number = ParseWhole(fields.fields[numberCol]);
    if (!number || *number < 1 || *number > 0x7FFFFFFF)
      throw UserError(where + "number must be a whole number >= 1, found \"" + std::string(fields.fields[numberCol]) +
                      "\"");
    std::string_view kind = fields.fields[kindCol];
    MappedAnimal animal;
    animal.id = std::string(fields.fields[idCol]);
    animal.seen = true;
    if (kind == "recorded")
      animal.kind = AnimalKind::kRecorded;
    else if (kind == "ancestor")
      animal.kind = AnimalKind::kAncestor;
    else if (kind == "phantom")
      animal.kind = AnimalKind::kPhantom;
    else
      throw UserError(where + "kind must be recorded, ancestor or phantom, found \"" + std::string(kind) + "\"");
    const auto index = static_cast<std::size_t>(*number - 1);
    if (map.size() <= index) map.resize(index + 1);
    if (map[index].seen) throw UserError(where + "animal number " + std::to_string(*number) + " listed twice");
    map[index] = std::move(animal);
  }
  for (std::size_t k = 0; k < map.size(); ++k)
    if (!map[k].seen) throw UserError(path + ": animal number " + std::to_string(k + 1) + " is missing");
  return map;
}

// Returns the suffixes of the traits' columns (TraitSuffixes).
std::vector<std::string> ReadSolutions(const std::string& path, const std::string& mapPath,
                                       std::vector<AnimalSolution>& solutions) {
  TextFile file = ReadTextFile(path);
  LineCursor cursor = StartLines(file.content);
  std::string_view line;
  LineFields fields;
  while (NextLine(cursor, line) && IsBlankLine(line)) {}
  if (IsBlankLine(line)) throw UserError(path + ": empty file, expected the program's solutions");
  SplitLine(line, Separator::kWhitespace, fields);
  std::vector<std::string> header(fields.fields.begin(), fields.fields.end());
  const std::size_t kindCol = HeaderColumn(header, "kind", path);
  const std::size_t animalCol = HeaderColumn(header, "animal", path);
  const std::vector<std::string> suffixes = TraitSuffixes(header);
  std::vector<std::size_t> meanCol, sdCol, reliabilityCol;
  for (const std::string& suffix : suffixes) {
    meanCol.push_back(HeaderColumn(header, Suffixed("mean", suffix), path));
    sdCol.push_back(HeaderColumn(header, Suffixed("sd", suffix), path));
    reliabilityCol.push_back(HeaderColumn(header, Suffixed("reliability", suffix), path));
  }
  static const CodeSet noMissing{};
  while (NextLine(cursor, line)) {
    if (IsBlankLine(line)) continue;
    const std::string where = FileLine(path, std::int64_t(cursor.lineNumber));
    SplitLine(line, Separator::kWhitespace, fields);
    if (fields.fields.size() != header.size())
      throw UserError(where + "expected " + std::to_string(header.size()) + " fields, found " +
                      std::to_string(fields.fields.size()));
    std::string_view kind = fields.fields[kindCol];
    const bool additive = kind == "additive";
    if (!additive && kind != "permanent") continue;
    auto number = ParseWhole(fields.fields[animalCol]);
    if (!number || *number < 1)
      throw UserError(where + "animal must be a whole number >= 1, found \"" + std::string(fields.fields[animalCol]) +
                      "\"");
    if (static_cast<std::size_t>(*number) > solutions.size())
      throw UserError(where + "animal " + std::to_string(*number) + " is not in " + mapPath + " (" +
                      std::to_string(solutions.size()) +
                      " animals): the solutions and the map come from different preparations");
    AnimalSolution& solution = solutions[static_cast<std::size_t>(*number - 1)];
    solution.traits.resize(suffixes.size());
    if (additive) {
      if (solution.hasAdditive) throw UserError(where + "second additive row for animal " + std::to_string(*number));
      solution.hasAdditive = true;
      for (std::size_t t = 0; t < suffixes.size(); ++t) {
        TraitSolution& trait = solution.traits[t];
        if (ParseReal(fields.fields[meanCol[t]], noMissing, trait.ebv) != ValueStatus::kOk)
          throw UserError(where + Suffixed("mean", suffixes[t]) + " must be a number, found \"" +
                          std::string(fields.fields[meanCol[t]]) + "\"");
        trait.ebvText = std::string(fields.fields[meanCol[t]]);
        trait.sdText = std::string(fields.fields[sdCol[t]]);
        trait.reliabilityText = std::string(fields.fields[reliabilityCol[t]]);
      }
    } else {
      if (solution.hasPermanent) throw UserError(where + "second permanent row for animal " + std::to_string(*number));
      solution.hasPermanent = true;
      for (std::size_t t = 0; t < suffixes.size(); ++t) {
        solution.traits[t].peText = std::string(fields.fields[meanCol[t]]);
        solution.traits[t].peSdText = std::string(fields.fields[sdCol[t]]);
      }
    }
  }
  return suffixes;
}

// The run that wrote the solutions must have read the data.txt and
// pedi.txt of the preparation whose map is used: same counts are not
// enough, a new preparation may number the same animals in another order.
void CheckSamePreparation(const BackmapSettings& settings) {
  const std::string skip = "; give --skip-fingerprint-check to map it anyway";
  const std::string prepDir = FolderOf(settings.animalMapPath);
  const std::string fingerprintPath = FingerprintPath(settings);
  PreparationFingerprint prepared;
  {
    std::ifstream in(fingerprintPath, std::ios::binary);
    if (!in)
      throw UserError(fingerprintPath + ": cannot open: the preparation of " + settings.animalMapPath +
                      " has no fingerprint (an older repgibbs-prep?), so " + settings.solutionsPath +
                      " cannot be checked against it; prepare again" + skip);
    std::ostringstream text;
    text << in.rdbuf();
    prepared = ParseFingerprintFile(text.str(), fingerprintPath);
  }
  const std::string runPath = RunRecordPath(settings);
  if (!std::filesystem::exists(runPath))
    throw UserError("no run.json beside " + settings.solutionsPath +
                    ": cannot tell whether it comes from the "
                    "preparation in " +
                    prepDir + " (fingerprint " + prepared.fingerprint + "); run repgibbs on the prepared files again" +
                    skip);
  RunRecordInputs run;
  try {
    run = ReadRunRecordInputs(runPath);
  } catch (const UserError& e) {
    throw UserError(e.what() + skip);  // the way around it
  }
  if (run.status != "finished")
    throw UserError(runPath + ": the run that wrote " + settings.solutionsPath + " is \"" + run.status +
                    "\", not finished" + skip);
  const std::string used = FingerprintOfInputs(run.dataSha256, run.pedigreeSha256);
  if (run.dataSha256.empty() || run.pedigreeSha256.empty() || used != prepared.fingerprint)
    throw UserError(settings.solutionsPath +
                    " does not belong to the current preparation: its run read inputs "
                    "with fingerprint " +
                    used + " (" + runPath + "), the preparation in " + prepDir + " wrote fingerprint " +
                    prepared.fingerprint + " (" + fingerprintPath +
                    "); run repgibbs again on the prepared files, or map with the animal_map.csv of the "
                    "preparation that made them" +
                    skip);
}

// A figure as repgibbs writes Solutions.txt: 10 significant digits, NA.
std::string SolutionText(double value) {
  if (std::isnan(value)) return "NA";
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// With several chains beside the solutions (repgibbs --chains), their
// breeding values pooled over all samples (`pooled`) replace chain 1's; the
// rows were matched to the map when chain 1 was read, and pooling checks
// that every chain has the same rows.
void UsePooledChains(const std::vector<SolutionRow>& pooled, std::vector<AnimalSolution>& solutions) {
  for (const SolutionRow& row : pooled) {
    if (row.animal < 1 || std::size_t(row.animal) > solutions.size()) continue;
    AnimalSolution& s = solutions[std::size_t(row.animal - 1)];
    for (std::size_t t = 0; t < s.traits.size(); ++t) {
      const SolutionEstimate e = EstimateOf(row, int(t));
      TraitSolution& trait = s.traits[t];
      if (row.kind == "additive") {
        trait.ebv = e.mean;
        trait.ebvText = SolutionText(e.mean);
        trait.sdText = SolutionText(e.sd);
        trait.reliabilityText = SolutionText(e.reliability);
      } else if (row.kind == "permanent") {
        trait.peText = SolutionText(e.mean);
        trait.peSdText = SolutionText(e.sd);
      }
    }
  }
}

// The levels of the random effects (rows of kind "random") under the
// breeder's names of level_map.csv: "effect,column,level,code,mean,sd", in
// the order of the solutions; "" when the run had no random effect.
std::string RandomLevelsTable(const std::vector<SolutionRow>& rows, const std::string& levelMapPath,
                              const std::string& solutionsPath, std::size_t& written) {
  written = 0;
  if (std::none_of(rows.begin(), rows.end(), [](const SolutionRow& r) { return r.kind == "random"; })) return "";
  const std::vector<MappedLevel> levels = ReadLevelMap(levelMapPath);
  std::string out = "effect,column,level,code,mean,sd\n";
  for (const SolutionRow& row : rows) {
    if (row.kind != "random") continue;
    const auto named = std::find_if(levels.begin(), levels.end(), [&](const MappedLevel& l) {
      return l.effect == row.effect && l.level == row.level;
    });
    if (named == levels.end())
      throw UserError(solutionsPath + ": random effect " + std::to_string(row.effect) + " level " +
                      std::to_string(row.level) + " is not in " + levelMapPath +
                      ": the solutions and the map come from different preparations");
    AppendWhole(out, static_cast<unsigned long long>(row.effect));
    out += ',';
    AppendCsvField(out, named->column);
    out += ',';
    AppendWhole(out, static_cast<unsigned long long>(row.level));
    out += ',';
    AppendCsvField(out, named->code);
    out += ',' + SolutionText(row.mean) + ',' + SolutionText(row.sd) + '\n';
    ++written;
  }
  return out;
}

}  // namespace

BackmapResult BackmapBreedingValues(const BackmapSettings& settings) {
  const std::filesystem::path outFile(settings.outPath);
  // Every file backmap reads, the run record and fingerprint too: written
  // over, a later backmap could no longer check the solutions.
  CheckOutputsApart(outFile.parent_path().string(), {outFile.filename().string(), kRandomLevelsFileName},
                    {settings.solutionsPath, settings.animalMapPath, RunRecordPath(settings), FingerprintPath(settings),
                     FolderOf(settings.animalMapPath) + "/" + kLevelMapFileName});
  const std::vector<MappedAnimal> map = ReadAnimalMap(settings.animalMapPath);
  std::vector<AnimalSolution> solutions(map.size());
  const std::vector<std::string> suffixes = ReadSolutions(settings.solutionsPath, settings.animalMapPath, solutions);
  if (settings.checkFingerprint) CheckSamePreparation(settings);

  BackmapResult result;
  const std::vector<ChainSolutions> chains = ReadChainSolutions(settings.solutionsPath);
  for (const ChainSolutions& chain : chains) result.chainFiles.push_back(chain.path);
  const std::vector<SolutionRow> pooled = PoolSolutions(chains);
  if (chains.size() > 1) UsePooledChains(pooled, solutions);
  const std::string levelMapPath = FolderOf(settings.animalMapPath) + "/" + kLevelMapFileName;
  const std::string randomLevels =
      RandomLevelsTable(pooled, levelMapPath, settings.solutionsPath, result.randomLevelsWritten);
  std::vector<std::uint32_t> order;
  for (std::size_t k = 0; k < map.size(); ++k) {
    if (map[k].kind == AnimalKind::kPhantom) {
      ++result.phantomsLeftOut;
      continue;
    }
    if (!solutions[k].hasAdditive)
      throw UserError(settings.solutionsPath + ": no additive row for animal " + std::to_string(k + 1) + " (" +
                      map[k].id + " in " + settings.animalMapPath +
                      "): the solutions and the map come from different preparations");
    if (settings.recordedOnly && map[k].kind != AnimalKind::kRecorded) continue;
    order.push_back(static_cast<std::uint32_t>(k));
  }
  // With several traits, best breeding value of trait 1 first.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return solutions[a].traits.front().ebv > solutions[b].traits.front().ebv;
  });

  std::string out = "id,number";
  for (const std::string& suffix : suffixes)
    for (const char* name : {",ebv", ",sd", ",reliability", ",pe", ",pe_sd"}) out += Suffixed(name, suffix);
  out += '\n';
  for (std::uint32_t k : order) {
    const AnimalSolution& s = solutions[k];
    AppendCsvField(out, map[k].id);
    out += ',';
    AppendWhole(out, k + 1);
    for (const TraitSolution& trait : s.traits) {
      out += ',' + trait.ebvText + ',' + trait.sdText + ',' + trait.reliabilityText + ',';
      out += s.hasPermanent ? trait.peText + ',' + trait.peSdText : std::string(",");
    }
    result.withPermanentEffect += s.hasPermanent;
    out += '\n';
  }
  result.animalsWritten = order.size();
  std::filesystem::path outPath(settings.outPath);
  std::vector<OutputFile> files{{outPath.filename().string(), out}};
  if (!randomLevels.empty()) files.push_back({kRandomLevelsFileName, randomLevels});
  WriteIntoFolder(outPath.parent_path().string(), files);
  return result;
}

}  // namespace prep
