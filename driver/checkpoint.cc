#include "driver/checkpoint.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "formats/atomic_file.h"
#include "formats/chain_files.h"
#include "formats/run_folder.h"
#include "io/command_line.h"
#include "io/file_digest.h"
#include "io/run_error.h"
#include "report/results_writer.h"

namespace {

constexpr const char* kMagic = "repgibbs checkpoint 1\n";
constexpr const char* kStateLine = "state\n";

void PutWord(std::string& out, std::uint64_t w) {
  for (int i = 0; i < 8; ++i) out.push_back(char((w >> (8 * i)) & 0xff));
}
void PutDouble(std::string& out, double x) { PutWord(out, std::bit_cast<std::uint64_t>(x)); }
void PutVector(std::string& out, const std::vector<double>& v) {
  PutWord(out, v.size());
  for (double x : v) PutDouble(out, x);
}

struct Reader {
  const std::string& text;
  std::size_t at;
  const std::string& path;

  std::uint64_t Word() {
    if (text.size() - at < 8) throw RunError("cannot resume: \"" + path + "\" is cut short (damaged)");
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w |= std::uint64_t(static_cast<unsigned char>(text[at + i])) << (8 * i);
    at += 8;
    return w;
  }
  double Double() { return std::bit_cast<double>(Word()); }
  std::vector<double> Vector() {
    const std::uint64_t n = Word();
    if (n > (text.size() - at) / 8) throw RunError("cannot resume: \"" + path + "\" is cut short (damaged)");
    std::vector<double> v(n);
    for (double& x : v) x = Double();
    return v;
  }
};

}  // namespace

std::string CheckpointBytes(const CheckpointIdentity& identity, const std::vector<ChainSnapshot>& chains) {
  std::string out = kMagic;
  for (const auto& [name, value] : identity) out += name + '\t' + value + '\n';
  out += kStateLine;
  PutWord(out, chains.size());
  for (const ChainSnapshot& snapshot : chains) {
    const ChainState& c = snapshot.chain;
    PutWord(out, std::uint64_t(c.cycle));
    PutDouble(out, c.vc.ve);
    PutDouble(out, c.vc.va);
    PutDouble(out, c.vc.vpe);
    PutVector(out, c.solution);
    PutVector(out, c.report);
    for (std::uint64_t w : c.generator) PutWord(out, w);
    PutWord(out, c.consumed);
    PutDouble(out, c.sums.sumVE);
    PutDouble(out, c.sums.sumVA);
    PutDouble(out, c.sums.sumVPe);
    PutWord(out, std::uint64_t(c.stats.rejectedAttempts));
    PutWord(out, std::uint64_t(c.moments.count));
    PutVector(out, c.moments.mean);
    PutVector(out, c.moments.m2);
    PutWord(out, snapshot.resultsBytes);
    PutWord(out, std::uint64_t(snapshot.resultsRows));
  }
  return out;
}

void WriteCheckpoint(const std::string& path, const CheckpointIdentity& identity,
                     const std::vector<ChainSnapshot>& chains) {
  try {
    StagedFile file(path);
    WriteStaged(file, CheckpointBytes(identity, chains));
    CommitStagedFile(file);
  } catch (const std::exception& e) {
    throw RunError(std::string("cannot write the checkpoint: ") + e.what());
  }
}

Checkpoint ReadCheckpoint(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw RunError("cannot resume: there is no \"" + path + "\" (a run writes it with --checkpoint-every MINUTES)");
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  if (text.compare(0, std::strlen(kMagic), kMagic) != 0) {
    throw RunError("cannot resume: \"" + path + "\" is not a checkpoint of this program's format");
  }
  Checkpoint checkpoint;
  std::size_t at = std::strlen(kMagic);
  for (;;) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) throw RunError("cannot resume: \"" + path + "\" is cut short (damaged)");
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line + '\n' == kStateLine) break;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw RunError("cannot resume: \"" + path + "\" has a damaged header");
    checkpoint.identity.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  Reader r{text, at, path};
  const std::uint64_t n = r.Word();
  if (n > 4096) throw RunError("cannot resume: \"" + path + "\" has a damaged state");
  for (std::uint64_t k = 0; k < n; ++k) {
    ChainSnapshot snapshot;
    ChainState& c = snapshot.chain;
    c.cycle = std::int32_t(r.Word());
    c.vc.ve = r.Double();
    c.vc.va = r.Double();
    c.vc.vpe = r.Double();
    c.solution = r.Vector();
    c.report = r.Vector();
    for (std::uint64_t& w : c.generator) w = r.Word();
    c.consumed = r.Word();
    c.sums.sumVE = r.Double();
    c.sums.sumVA = r.Double();
    c.sums.sumVPe = r.Double();
    c.stats.rejectedAttempts = std::int64_t(r.Word());
    c.moments.count = std::int64_t(r.Word());
    c.moments.mean = r.Vector();
    c.moments.m2 = r.Vector();
    snapshot.resultsBytes = r.Word();
    snapshot.resultsRows = std::int64_t(r.Word());
    checkpoint.chains.push_back(std::move(snapshot));
  }
  if (r.at != text.size()) throw RunError("cannot resume: \"" + path + "\" has bytes after its state (damaged)");
  return checkpoint;
}

std::string IdentityDifference(const CheckpointIdentity& saved, const CheckpointIdentity& now) {
  for (const auto& [name, value] : now) {
    std::string before = "(not recorded)";
    for (const auto& [savedName, savedValue] : saved) {
      if (savedName == name) before = savedValue;
    }
    if (before != value) return "its " + name + " is " + before + ", this run's is " + value;
  }
  if (saved.size() != now.size()) return "it records other items than this version of the program";
  return "";
}

CheckpointIdentity IdentityOf(const RunOptions& options, const RunSettings& settings) {
  const auto exact = [](double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", x);
    return std::string(text);
  };
  const auto prior = [&](const std::optional<ScaledInverseChiSquare>& p) {
    return p ? "nu " + exact(p->nu) + ", S2 " + exact(p->s2) : std::string("flat");
  };
  const auto digest = [&](const char* name) {
    const FileDigest d = DigestFile(InRunFolder(options.directory, name));
    return d.readable ? std::to_string(d.bytes) + " bytes with SHA-256 " + d.sha256 : std::string("unreadable");
  };
  std::string levels;
  for (double l : settings.nlev) {
    if (!levels.empty()) levels += ' ';  // appended, not "literal + string": g++ 12 warns wrongly (-Wrestrict)
    levels += exact(l);
  }
  return CheckpointIdentity{
      {"program version", std::string(ProgramVersion())},
      {"generator", std::string(GeneratorName(options.generator))},
      {"first stream", std::to_string(options.stream)},
      {"number of chains", std::to_string(options.chains)},
      {"normal deviates", std::string(DeviateName(options.deviates))},
      {"sampler", std::string(SamplerName(options.sampler))},
      {"prior of VE", prior(options.priors.ve)},
      {"prior of VA", prior(options.priors.va)},
      {"prior of VPe", prior(options.priors.vpe)},
      {"inbreeding", options.inbreeding ? "yes" : "no"},
      {"number of data", std::to_string(settings.ndata)},
      {"number of pedigree animals", std::to_string(settings.nped)},
      {"number of animals with data", std::to_string(settings.nanimdata)},
      {"levels of the fixed effects", levels.empty() ? "none" : levels},
      {"number of covariates", std::to_string(settings.ncov)},
      {"seed", exact(settings.seed)},
      {"chain length", std::to_string(settings.chain.chainLength)},
      {"burn-in", std::to_string(settings.chain.burnIn)},
      {"lag", std::to_string(settings.chain.lag)},
      {"data.txt", digest("data.txt")},
      {"pedi.txt", digest("pedi.txt")},
  };
}

std::vector<ChainSnapshot> ResumableChains(const std::string& path, const CheckpointIdentity& identity,
                                           const DerivedCounts& counts, const RunOptions& options) {
  Checkpoint resumed = ReadCheckpoint(path);
  const std::string difference = IdentityDifference(resumed.identity, identity);
  if (!difference.empty()) {
    throw RunError("cannot resume: \"" + std::string(kCheckpointFileName) + "\" belongs to another run: " + difference +
                   " (run without --resume to start afresh)");
  }
  const std::size_t n = std::size_t(options.chains);
  for (const ChainSnapshot& snapshot : resumed.chains) {
    const ChainState& c = snapshot.chain;
    if (resumed.chains.size() != n || c.solution.size() != std::size_t(counts.neq) + 1 ||
        c.moments.mean.size() != c.solution.size() || c.moments.m2.size() != c.solution.size() ||
        c.cycle > counts.ncycles) {
      throw RunError("cannot resume: \"" + std::string(kCheckpointFileName) + "\" does not fit this model (damaged)");
    }
  }
  for (std::int32_t k = 1; k <= options.chains; ++k) {
    const std::string results = InRunFolder(options.directory, ChainFileName("Results", k));
    const std::string problem = ResumeProblem(results, resumed.chains[std::size_t(k - 1)].resultsBytes);
    if (!problem.empty()) throw RunError(problem);
  }
  return std::move(resumed.chains);
}
