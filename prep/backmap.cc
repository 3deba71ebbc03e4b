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

// A figure as repgibbs writes Solutions.txt: 10 significant digits, NA.
std::string SolutionText(double value) {
  if (std::isnan(value)) return "NA";
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The breeding values and permanent effects of the solutions of the run:
// chain 1's Solutions.txt as written, or with several chains beside it
// (repgibbs --chains) the estimates pooled over all their samples
// (formats/pooled_solutions.h). `files` gets the files read and `rows` the
// rows as used, random effects' levels too. Returns the number of traits (1
// without --traits).
std::size_t ReadSolutions(const BackmapSettings& settings, std::vector<AnimalSolution>& solutions,
                          std::vector<std::string>& files, std::vector<SolutionRow>& rows) {
  const std::vector<ChainSolutions> chains = ReadChainSolutions(settings.solutionsPath, true);
  for (const ChainSolutions& chain : chains) files.push_back(chain.path);
  rows = PoolSolutions(chains);
  const std::size_t traits = std::size_t(std::max(rows.empty() ? 0 : rows.front().traits, 1));
  const std::string& path = settings.solutionsPath;
  for (const SolutionRow& row : rows) {
    const bool additive = row.kind == "additive";
    if (!additive && row.kind != "permanent") continue;
    const std::string where = FileLine(path, row.line);
    if (row.animal < 1)
      throw UserError(where + "animal must be a whole number >= 1, found \"" + std::to_string(row.animal) + "\"");
    if (static_cast<std::size_t>(row.animal) > solutions.size())
      throw UserError(where + "animal " + std::to_string(row.animal) + " is not in " + settings.animalMapPath + " (" +
                      std::to_string(solutions.size()) +
                      " animals): the solutions and the map come from different preparations");
    AnimalSolution& solution = solutions[static_cast<std::size_t>(row.animal - 1)];
    solution.traits.resize(traits);
    bool& seen = additive ? solution.hasAdditive : solution.hasPermanent;
    if (seen) throw UserError(where + "second " + row.kind + " row for animal " + std::to_string(row.animal));
    seen = true;
    for (std::size_t t = 0; t < traits; ++t) {
      const SolutionEstimate e = EstimateOf(row, int(t));
      // A file read alone is passed on as written; pooled chains as
      // repgibbs would write them.
      const auto text = [&](std::size_t i, double value) {
        return row.texts.empty() ? SolutionText(value) : row.texts[3 * t + i];
      };
      TraitSolution& trait = solution.traits[t];
      if (additive) {
        trait.ebv = e.mean;
        trait.ebvText = text(0, e.mean);
        trait.sdText = text(1, e.sd);
        trait.reliabilityText = text(2, e.reliability);
      } else {
        trait.peText = text(0, e.mean);
        trait.peSdText = text(1, e.sd);
      }
    }
  }
  return traits;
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
  BackmapResult result;
  std::vector<SolutionRow> rows;
  const std::size_t traits = ReadSolutions(settings, solutions, result.chainFiles, rows);
  if (settings.checkFingerprint) CheckSamePreparation(settings);
  const std::string levelMapPath = FolderOf(settings.animalMapPath) + "/" + kLevelMapFileName;
  const std::string randomLevels =
      RandomLevelsTable(rows, levelMapPath, settings.solutionsPath, result.randomLevelsWritten);
  std::vector<std::uint32_t> order;
  for (std::size_t k = 0; k < map.size(); ++k) {
    if (map[k].kind == MappedAnimalKind::kPhantom) {
      ++result.phantomsLeftOut;
      continue;
    }
    if (!solutions[k].hasAdditive)
      throw UserError(settings.solutionsPath + ": no additive row for animal " + std::to_string(k + 1) + " (" +
                      map[k].id + " in " + settings.animalMapPath +
                      "): the solutions and the map come from different preparations");
    if (settings.recordedOnly && map[k].kind != MappedAnimalKind::kRecorded) continue;
    order.push_back(static_cast<std::uint32_t>(k));
  }
  // With several traits, best breeding value of trait 1 first.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return solutions[a].traits.front().ebv > solutions[b].traits.front().ebv;
  });

  std::string out = "id,number";
  for (std::size_t t = 1; t <= traits; ++t) {
    for (const char* name : {",ebv", ",sd", ",reliability", ",pe", ",pe_sd"}) {
      out += name;
      if (traits > 1) out.append(1, '_').append(std::to_string(t));
    }
  }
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
