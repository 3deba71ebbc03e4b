/*
 * Builds the run record as JSON, writes it, and reads back the preparation fingerprint that goes
 * into it. Because nlohmann's ordered_json keeps insertion order, the keys appear in the order
 * RunRecordJson sets them. Top-level values that do not apply are written as null, while chain
 * entries leave their unset optional fields out.
 */
#include "report/run_record.h"

#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "formats/atomic_file.h"
#include "formats/run_folder.h"
#include "io/file_error.h"
#include "io/user_error.h"

namespace {

using Json = nlohmann::ordered_json;

Json InputJson(const FileDigest& digest) {
  // An unreadable input carries only this flag, with no size or digest.
  if (!digest.readable) return Json{{"readable", false}};
  return Json{{"bytes", digest.bytes}, {"sha256", digest.sha256}};
}

Json AnswersJson(const RecordedAnswers& a) {
  return Json{{"ndata", a.ndata},   {"nped", a.nped},          {"nanimdata", a.nanimdata},
              {"levels", a.levels}, {"ncov", a.ncov},          {"seed", a.seed},
              {"chain_length", a.chainLength}, {"burn_in", a.burnIn}, {"lag", a.lag}};
}

Json PreparationJson(const RecordedPreparation& p) {
  // A missing preparation gives null, and one that failed to parse gives only its problem.
  if (!p.present) return nullptr;
  if (!p.problem.empty()) return Json{{"problem", p.problem}};
  return Json{{"fingerprint", p.fingerprint.fingerprint},
              {kDataFileName, p.fingerprint.dataSha256},
              {kPedigreeFileName, p.fingerprint.pedigreeSha256},
              {"matches_inputs", p.matchesInputs}};
}

Json ChainsJson(const std::vector<RecordedChain>& chains, const std::vector<std::int32_t>& randomEffects) {
  Json list = Json::array();
  for (const RecordedChain& c : chains) {
    Json j{{"chain", c.index}, {"results", c.results}};
    if (c.stream) j["stream"] = *c.stream;
    if (c.firstState) j["first_state"] = *c.firstState;
    // A zero draw limit is left out, as are a stream and a first state that were not set.
    if (c.drawLimit != 0) j["draw_limit"] = c.drawLimit;
    j["start"] = Json{{"VE", c.startVE}, {"VA", c.startVA}, {"VPe", c.startVPe}};
    // Start values pair with the random-effect numbers by index, up to the shorter of the two
    // lists.
    for (std::size_t r = 0; r < c.startVef.size() && r < randomEffects.size(); ++r)
      j["start"][RandomEffectVarianceName(randomEffects[r])] = c.startVef[r];
    list.push_back(j);
  }
  return list;
}

}  // namespace

std::string UtcTimestamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  // gmtime_r is the POSIX reentrant form that fills in the UTC broken-down time, which is then
  // formatted to the second with a trailing Z.
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string RunRecordJson(const RunRecord& r) {
  Json j;
  j["program"] = "repgibbs";
  j["version"] = r.version;
  j["status"] = r.status;
  if (!r.error.empty()) j["error"] = r.error;
  j["arguments"] = r.arguments;
  if (r.recommended) j["recommended"] = *r.recommended;
  j["engine"] = r.engine;
  Json generator{{"name", r.generator}};
  // Seed and stream become null when absent, so the generator object always has both keys.
  generator["seed"] = r.answers ? Json(r.answers->seed) : Json(nullptr);
  generator["stream"] = r.stream ? Json(*r.stream) : Json(nullptr);
  j["generator"] = generator;
  const auto prior = [](const std::optional<ScaledInverseChiSquare>& p) {
    return p ? Json{{"nu", p->nu}, {"s2", p->s2}} : Json(nullptr);
  };
  Json priors{{"VE", prior(r.priors.ve)}, {"VA", prior(r.priors.va)}, {"VPe", prior(r.priors.vpe)}};
  // Each random effect adds its prior under its variance name, next to VE, VA and VPe.
  for (const std::int32_t effect : r.randomEffects)
    priors[RandomEffectVarianceName(effect)] = prior(PriorOfRandomEffect(r.priors, effect));
  j["sampler"] = Json{{"name", r.sampler},
                      {"deviates", r.deviates},
                      {"priors", priors},
                      {"inbreeding", r.inbreeding},
                      {"fixed_coding", r.fixedCoding},
                      {"random_effects", r.randomEffects}};
  if (r.traits > 0) {
    j["traits"] = Json{{"count", r.traits},
                       {"missing_observation", r.missingObservation},
                       {"priors", r.covariancePriors.empty() ? Json(nullptr) : Json(r.covariancePriors)}};
  }
  j["answers"] = r.answers ? AnswersJson(*r.answers) : Json(nullptr);
  j["inputs"] = Json{{kDataFileName, InputJson(r.data)}, {kPedigreeFileName, InputJson(r.pedigree)}};
  j["preparation"] = PreparationJson(r.preparation);
  j["chains"] = ChainsJson(r.chains, r.randomEffects);
  j["checkpoint_every_minutes"] = r.checkpointMinutes > 0.0 ? Json(r.checkpointMinutes) : Json(nullptr);
  j["resumed_at_cycle"] = r.resumedAtCycle > 0 ? Json(r.resumedAtCycle) : Json(nullptr);
  j["started"] = UtcTimestamp(r.started);
  // A record of a running run has no end time yet.
  j["ended"] = r.status == "running" ? Json(nullptr) : Json(UtcTimestamp(r.ended));
  j["sweeps"] = r.sweeps;
  j["chain_seconds"] = r.chainSeconds;
  // For example, 60000 sweeps over 120 chain seconds give 500; zero seconds give null instead of a
  // division by zero.
  j["sweeps_per_second"] = r.chainSeconds > 0.0 ? Json(double(r.sweeps) / r.chainSeconds) : Json(nullptr);
  // dump(2) indents by two spaces, and the added newline ends the file's last line.
  return j.dump(2) + '\n';
}

void WriteRunRecord(const std::string& path, const RunRecord& record) {
  WriteFileAtomically(path, RunRecordJson(record));
}

RecordedPreparation ReadPreparation(const std::string& path, const FileDigest& data, const FileDigest& pedigree) {
  RecordedPreparation p;
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened leaves present false, which PreparationJson writes as null.
  if (!in) return p;
  p.present = true;
  std::ostringstream text;
  text << in.rdbuf();
  try {
    p.fingerprint = ParseFingerprintFile(text.str(), path);
  } catch (const UserError& e) {
    // Recorded, not fatal: the run does not need the preparation.
    p.problem = e.what();
    return p;
  }
  // The preparation matches only when both inputs were readable and both recorded digests equal
  // the current ones.
  p.matchesInputs = data.readable && pedigree.readable && p.fingerprint.dataSha256 == data.sha256 &&
                    p.fingerprint.pedigreeSha256 == pedigree.sha256;
  return p;
}
