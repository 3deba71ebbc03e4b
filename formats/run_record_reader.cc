/*
 * Reads a run.json back into RunRecordInputs, keeping only what other programs need.
 * ParseRunRecord does the parsing and does not throw on text that is not JSON. ReadRunRecordInputs
 * turns its failure into a UserError, while ReadRunRecordIfAny and ReadRunRecordBeside report it
 * as no record. Fields that are missing or of another type keep their defaults (empty, -1 or 0)
 * instead of failing.
 */
#include "formats/run_record_reader.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>

#include "formats/chain_files.h"
#include "formats/run_folder.h"
#include "io/file_error.h"

namespace {

// False when `in` does not hold a run record (JSON with a "status").
bool ParseRunRecord(std::istream& in, RunRecordInputs* inputs) {
  // Parsing runs with exceptions off, so text that is not JSON comes back discarded and the
  // function returns false.
  const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  if (record.is_discarded() || !record.is_object() || !record.contains("status") || !record["status"].is_string())
    return false;
  inputs->status = record["status"].get<std::string>();
  if (record.contains("error") && record["error"].is_string()) inputs->error = record["error"].get<std::string>();
  // Gives the sha256 of an input under "inputs", or an empty string when any level of that path is
  // absent or of another type.
  auto sha = [&](const char* file) {
    const auto inputsIt = record.find("inputs");
    if (inputsIt == record.end() || !inputsIt->is_object() || !inputsIt->contains(file)) return std::string();
    const nlohmann::json& digest = (*inputsIt)[file];
    return digest.is_object() && digest.contains("sha256") && digest["sha256"].is_string()
               ? digest["sha256"].get<std::string>()
               : std::string();
  };
  inputs->dataSha256 = sha(kDataFileName);
  inputs->pedigreeSha256 = sha(kPedigreeFileName);
  // Gives an integer answer, or -1 when it is absent or not an integer, so -1 also stands for
  // unknown.
  const auto answer = [&](const char* name) {
    const auto answers = record.find("answers");
    if (answers == record.end() || !answers->is_object() || !answers->contains(name)) return -1L;
    const nlohmann::json& value = (*answers)[name];
    return value.is_number_integer() ? value.get<long>() : -1L;
  };
  inputs->burnIn = answer("burn_in");
  inputs->lag = answer("lag");
  const long chainLength = answer("chain_length");
  // Only whole lags are counted: chain_length 1005 with lag 10 gives 1000 sweeps. Without a lag of
  // at least 1, sweeps stays -1.
  if (chainLength >= 0 && inputs->lag >= 1) inputs->sweeps = chainLength / inputs->lag * inputs->lag;
  if (const auto answers = record.find("answers"); answers != record.end() && answers->is_object()) {
    const long nped = answer("nped"), nanimdata = answer("nanimdata"), ncov = answer("ncov");
    // The count is one plus nped, nanimdata and ncov, plus one less than each number under levels.
    // For example, 100, 80, 1 and levels [3, 5] give 1+100+80+1+2+4 = 188. It is kept only when
    // all three counts were found.
    long long equations = 1 + nped + nanimdata + ncov;
    const auto levels = answers->find("levels");
    if (levels != answers->end() && levels->is_array()) {
      for (const auto& l : *levels) equations += l.is_number() ? (long long)(l.get<double>()) - 1 : 0;
    }
    if (nped >= 0 && nanimdata >= 0 && ncov >= 0) inputs->equations = equations;
  }
  if (const auto s = record.find("sampler"); s != record.end() && s->is_object()) {
    if (s->contains("name") && (*s)["name"].is_string()) inputs->sampler = (*s)["name"].get<std::string>();
    if (s->contains("deviates") && (*s)["deviates"].is_string()) inputs->deviates = (*s)["deviates"].get<std::string>();
  }
  if (const auto g = record.find("generator"); g != record.end() && g->is_object()) {
    if (g->contains("name") && (*g)["name"].is_string()) inputs->generator = (*g)["name"].get<std::string>();
    if (g->contains("seed") && (*g)["seed"].is_number()) inputs->seed = (*g)["seed"].get<double>();
    // A record without a list of chains has one chain: the seed (and stream) alone.
    RecordedChainOrigin single;
    single.results = ChainFileName(kResultsStem, 1);
    // A recorded stream is used when present. A xoshiro256 record without one is taken as stream
    // 0, and a classic one starts from the seed.
    if (g->contains("stream") && (*g)["stream"].is_number_unsigned()) {
      single.hasStream = true;
      single.stream = (*g)["stream"].get<unsigned long long>();
    } else if (inputs->generator == "xoshiro256") {
      single.hasStream = true;
    } else if (inputs->generator == "classic") {
      single.hasFirstState = true;
      single.firstState = inputs->seed;
    }
    inputs->chains.push_back(single);
  }
  // A non-empty "chains" list replaces the single chain built above. Entries without a results
  // string are skipped, so the list can end up empty.
  if (const auto chains = record.find("chains"); chains != record.end() && chains->is_array() && !chains->empty()) {
    inputs->chains.clear();
    for (const auto& c : *chains) {
      if (!c.is_object() || !c.contains("results") || !c["results"].is_string()) continue;
      RecordedChainOrigin origin;
      origin.results = c["results"].get<std::string>();
      if (c.contains("stream") && c["stream"].is_number_unsigned()) {
        origin.hasStream = true;
        origin.stream = c["stream"].get<unsigned long long>();
      }
      if (c.contains("first_state") && c["first_state"].is_number()) {
        origin.hasFirstState = true;
        origin.firstState = c["first_state"].get<double>();
      }
      inputs->chains.push_back(origin);
    }
  }
  return true;
}

}  // namespace

RunRecordInputs ReadRunRecordInputs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError(CannotOpen(path));
  RunRecordInputs inputs;
  if (!ParseRunRecord(in, &inputs)) throw UserError(path + " is not a run record of repgibbs (no \"status\")");
  return inputs;
}

std::optional<RunRecordInputs> ReadRunRecordIfAny(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  RunRecordInputs inputs;
  if (!in || !ParseRunRecord(in, &inputs)) return std::nullopt;
  return inputs;
}

std::string RunRecordBeside(const std::string& file) {
  return (std::filesystem::path(file).parent_path() / kRunRecordFileName).string();
}

bool ReadRunRecordBeside(const std::string& file, RunRecordInputs* inputs, std::string* recordPath) {
  *recordPath = RunRecordBeside(file);
  std::error_code ignored;
  // The error_code keeps a missing path from throwing. A directory or other non-file at that path
  // also gives false, with *recordPath still set.
  if (!std::filesystem::is_regular_file(*recordPath, ignored)) return false;
  std::optional<RunRecordInputs> read = ReadRunRecordIfAny(*recordPath);
  if (read) *inputs = std::move(*read);
  return read.has_value();
}
