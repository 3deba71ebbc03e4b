#include "formats/run_record_reader.h"

#include <fstream>
#include <nlohmann/json.hpp>

bool ReadRunRecordInputs(const std::string& path, RunRecordInputs* inputs, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  if (record.is_discarded() || !record.is_object() || !record.contains("status") || !record["status"].is_string()) {
    *error = path + " is not a run record of repgibbs (no \"status\")";
    return false;
  }
  inputs->status = record["status"].get<std::string>();
  auto sha = [&](const char* file) {
    const auto inputsIt = record.find("inputs");
    if (inputsIt == record.end() || !inputsIt->is_object() || !inputsIt->contains(file)) return std::string();
    const nlohmann::json& digest = (*inputsIt)[file];
    return digest.is_object() && digest.contains("sha256") && digest["sha256"].is_string()
               ? digest["sha256"].get<std::string>()
               : std::string();
  };
  inputs->dataSha256 = sha("data.txt");
  inputs->pedigreeSha256 = sha("pedi.txt");
  const auto answer = [&](const char* name) {
    const auto answers = record.find("answers");
    if (answers == record.end() || !answers->is_object() || !answers->contains(name)) return -1L;
    const nlohmann::json& value = (*answers)[name];
    return value.is_number_integer() ? value.get<long>() : -1L;
  };
  inputs->burnIn = answer("burn_in");
  inputs->lag = answer("lag");
  return true;
}
