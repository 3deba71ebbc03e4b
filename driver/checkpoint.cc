/*
 * Writes and reads the checkpoint file. Its layout is a magic line, identity lines
 * "name<TAB>value", a "state" line, one binary record per chain, and a closing "sha256 " line over
 * every byte before it. CheckpointBytes and ReadCheckpoint must keep the same field order. A
 * chain's covariance block follows its record only when the identity holds the traits item.
 * ResumableChains reads the file, then compares its identity with this run's (IdentityOf,
 * IdentityDifference). It then checks each chain's sizes and counts against the model
 * (StateProblem), and last each results file against the length and digest the checkpoint
 * recorded.
 */
#include "driver/checkpoint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "formats/atomic_file.h"
#include "formats/chain_files.h"
#include "formats/run_folder.h"
#include "io/command_line.h"
#include "io/file_digest.h"
#include "io/user_error.h"
#include "report/results_file.h"
#include "report/results_writer.h"
#include "report/trait_results.h"

namespace {

// ReadCheckpoint accepts only a file that begins with exactly these bytes.
constexpr const char* kMagic = "repgibbs checkpoint 3\n";
// Files starting with these get their own message rather than the generic format error.
constexpr const char* kEarlierMagics[] = {"repgibbs checkpoint 1\n", "repgibbs checkpoint 2\n"};
constexpr const char* kStateLine = "state\n";
constexpr const char* kDigestLine = "sha256 ";  // then 64 hexadecimal digits and a line end
// The trailer's length: 7 bytes of "sha256 ", 64 hex digits and the line end, 72 bytes in all.
constexpr std::size_t kDigestLineBytes = 7 + 64 + 1;
// The identity item of a run with several traits; its chains carry their
// covariance matrices after the single-trait state.
constexpr const char* kTraitsItem = "number of traits";

// Both writing and reading use this test to decide whether each chain carries the covariance
// block.
bool HasTraits(const CheckpointIdentity& identity) {
  for (const auto& [name, value] : identity)
    if (name == kTraitsItem) return true;
  return false;
}

void PutWord(std::string& out, std::uint64_t w) {
  // Lowest byte first whatever the host's order: 0x0102 is written as 02 01 then six zero bytes.
  for (int i = 0; i < 8; ++i) out.push_back(char((w >> (8 * i)) & 0xff));
}
// The bit pattern is stored as is, so every double, NaN and infinities included, reads back
// identical.
void PutDouble(std::string& out, double x) { PutWord(out, std::bit_cast<std::uint64_t>(x)); }
void PutVector(std::string& out, const std::vector<double>& v) {
  // Length first; Reader::Vector reads the same layout back.
  PutWord(out, v.size());
  for (double x : v) PutDouble(out, x);
}
void PutText(std::string& out, const std::string& text) {
  // Length-prefixed rather than line-ended, so the text may hold any byte.
  PutWord(out, text.size());
  out += text;
}

// R0, G0, P0 and their sums, each T x T, row by row, after T.
void PutCovariances(std::string& out, const ChainState& c) {
  const int t = TraitsOf(c.covariances);
  // T comes first so the reader can size the matrices before filling them. With T = 2, 2 sets x 3
  // matrices x 4 entries = 24 doubles follow.
  PutWord(out, std::uint64_t(t));
  for (const TraitCovariances* m : {&c.covariances, &c.covarianceSums})
    for (const TraitMatrix* x : {&m->r0, &m->g0, &m->p0})
      for (int i = 0; i < t; ++i)
        for (int j = 0; j < t; ++j) PutDouble(out, (*x)(i, j));
}

// A cursor over the checkpoint's bytes. Every read checks the bytes left before moving `at`, so
// `at` never passes text.size(), and a short file gives a UserError instead of a read past the
// end.
struct Reader {
  const std::string& text;
  std::size_t at;
  const std::string& path;

  std::uint64_t Word() {
    // Cannot underflow, since `at` never exceeds the size.
    if (text.size() - at < 8) throw UserError("cannot resume: \"" + path + "\" is cut short (damaged)");
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w |= std::uint64_t(static_cast<unsigned char>(text[at + i])) << (8 * i);
    at += 8;
    return w;
  }
  double Double() { return std::bit_cast<double>(Word()); }
  void Covariances(ChainState& c) {
    const std::uint64_t t = Word();
    // A T of 0 or beyond kMaxTraits is refused before any matrix is allocated.
    if (t < 1 || t > std::uint64_t(kMaxTraits)) throw UserError("cannot resume: \"" + path + "\" has a damaged state");
    const int n = int(t);
    c.covariances = TraitCovariances{ZeroTraitMatrix(n), ZeroTraitMatrix(n), ZeroTraitMatrix(n)};
    // Copying gives the sums the same T x T shape before both sets are filled.
    c.covarianceSums = c.covariances;
    for (TraitCovariances* m : {&c.covariances, &c.covarianceSums})
      for (TraitMatrix* x : {&m->r0, &m->g0, &m->p0})
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) (*x)(i, j) = Double();
  }
  std::vector<double> Vector() {
    const std::uint64_t n = Word();
    // Compared with the bytes left / 8, so a damaged length cannot allocate more doubles than the
    // file could fill.
    if (n > (text.size() - at) / 8) throw UserError("cannot resume: \"" + path + "\" is cut short (damaged)");
    std::vector<double> v(n);
    for (double& x : v) x = Double();
    return v;
  }
  std::string Text() {
    const std::uint64_t n = Word();
    if (n > text.size() - at) throw UserError("cannot resume: \"" + path + "\" is cut short (damaged)");
    at += n;
    return text.substr(at - n, n);
  }
};

}  // namespace

std::string CheckpointBytes(const CheckpointIdentity& identity, const std::vector<ChainSnapshot>& chains) {
  std::string out = kMagic;
  // Names must hold no tab, and names and values no line end, since ReadCheckpoint splits each
  // line at its first tab and ends it at the first line end.
  for (const auto& [name, value] : identity) out += name + '\t' + value + '\n';
  out += kStateLine;
  // Read back and refused above 4096.
  PutWord(out, chains.size());
  for (const ChainSnapshot& snapshot : chains) {
    const ChainState& c = snapshot.chain;
    PutWord(out, std::uint64_t(c.cycle));
    PutDouble(out, c.vc.ve);
    PutDouble(out, c.vc.va);
    PutDouble(out, c.vc.vpe);
    PutVector(out, c.vc.vef);
    PutVector(out, c.solution);
    PutVector(out, c.report);
    // The generator words have a fixed count, so they take no length prefix.
    for (std::uint64_t w : c.generator) PutWord(out, w);
    PutWord(out, c.consumed);
    PutDouble(out, c.sums.sumVE);
    PutDouble(out, c.sums.sumVA);
    PutDouble(out, c.sums.sumVPe);
    PutVector(out, c.sums.sumVef);
    PutWord(out, std::uint64_t(c.stats.rejectedAttempts));
    PutWord(out, std::uint64_t(c.moments.count));
    PutVector(out, c.moments.mean);
    PutVector(out, c.moments.m2);
    PutWord(out, snapshot.resultsBytes);
    PutWord(out, std::uint64_t(snapshot.resultsRows));
    PutText(out, snapshot.resultsSha256);
    // After the results digest, as Reader::Covariances expects it.
    if (HasTraits(identity)) PutCovariances(out, c);
  }
  // The digest covers the magic, identity and state bytes, exactly what ReadCheckpoint hashes.
  out += kDigestLine + Sha256Hex(out) + '\n';
  return out;
}

void WriteCheckpoint(const std::string& path, const CheckpointIdentity& identity,
                     const std::vector<ChainSnapshot>& chains) {
  // The staged file is committed only after all bytes are written, and any std::exception on the
  // way becomes one UserError.
  try {
    StagedFile file(path);
    WriteStaged(file, CheckpointBytes(identity, chains));
    CommitStagedFile(file);
  } catch (const std::exception& e) {
    throw UserError(std::string("cannot write the checkpoint: ") + e.what());
  }
}

Checkpoint ReadCheckpoint(const std::string& path) {
  // Binary, so the bytes compared with the digest are the bytes on disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw UserError("cannot resume: there is no \"" + path + "\" (a run writes it with --checkpoint-every MINUTES)");
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  // Earlier formats are named before the general magic check, which they would also fail.
  for (const char* earlier : kEarlierMagics)
    if (text.compare(0, std::strlen(earlier), earlier) == 0)
      throw UserError("cannot resume: \"" + path + "\" was written by an earlier version of the program, which this "
                   "one cannot check; start afresh with --start-afresh");
  if (text.compare(0, std::strlen(kMagic), kMagic) != 0) {
    throw UserError("cannot resume: \"" + path + "\" is not a checkpoint of this program's format");
  }
  // Trusted only when its content is what was written: a flipped bit, a
  // cut or an edit shows in the digest of the whole.
  const std::size_t body = text.size() >= kDigestLineBytes ? text.size() - kDigestLineBytes : 0;
  // The trailer must read "sha256 ", end in a line end, and carry the hex SHA-256 of the first
  // `body` bytes.
  if (body == 0 || text.compare(body, std::strlen(kDigestLine), kDigestLine) != 0 || text.back() != '\n' ||
      text.compare(body + std::strlen(kDigestLine), 64, Sha256Hex(std::string_view(text).substr(0, body))) != 0) {
    throw UserError("cannot resume: \"" + path +
                   "\" is damaged: its content does not match the SHA-256 it was written with; start afresh with "
                   "--start-afresh");
  }
  // Dropping the trailer lets the Reader's end test at the bottom compare with the end of the
  // state.
  text.resize(body);
  Checkpoint checkpoint;
  std::size_t at = std::strlen(kMagic);
  // Identity lines run up to the exact "state" line. The name is what precedes the first tab, and
  // the value keeps any later tabs.
  for (;;) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) throw UserError("cannot resume: \"" + path + "\" is cut short (damaged)");
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line + '\n' == kStateLine) break;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw UserError("cannot resume: \"" + path + "\" has a damaged header");
    checkpoint.identity.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  Reader r{text, at, path};
  const std::uint64_t n = r.Word();
  // More than 4096 chains is taken as damage before anything is allocated.
  if (n > 4096) throw UserError("cannot resume: \"" + path + "\" has a damaged state");
  for (std::uint64_t k = 0; k < n; ++k) {
    ChainSnapshot snapshot;
    ChainState& c = snapshot.chain;
    // Written from an int32 widened to 64 bits, so truncating back gives the same value.
    c.cycle = std::int32_t(r.Word());
    c.vc.ve = r.Double();
    c.vc.va = r.Double();
    c.vc.vpe = r.Double();
    c.vc.vef = r.Vector();
    c.solution = r.Vector();
    c.report = r.Vector();
    for (std::uint64_t& w : c.generator) w = r.Word();
    c.consumed = r.Word();
    c.sums.sumVE = r.Double();
    c.sums.sumVA = r.Double();
    c.sums.sumVPe = r.Double();
    c.sums.sumVef = r.Vector();
    c.stats.rejectedAttempts = std::int64_t(r.Word());
    c.moments.count = std::int64_t(r.Word());
    c.moments.mean = r.Vector();
    c.moments.m2 = r.Vector();
    snapshot.resultsBytes = r.Word();
    snapshot.resultsRows = std::int64_t(r.Word());
    snapshot.resultsSha256 = r.Text();
    // Uses the identity just read, so the file itself decides whether the covariance block is
    // there.
    if (HasTraits(checkpoint.identity)) r.Covariances(c);
    checkpoint.chains.push_back(std::move(snapshot));
  }
  // Every byte between the "state" line and the trailer must belong to a chain record.
  if (r.at != text.size()) throw UserError("cannot resume: \"" + path + "\" has bytes after its state (damaged)");
  return checkpoint;
}

// For each item of `now` in order, the saved value is the last one under the same name, or "(not
// recorded)". The first mismatch is reported; extra saved items show only in the size test.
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
    // 17 significant digits read back as the same double, so equal text means an equal value.
    std::snprintf(text, sizeof text, "%.17g", x);
    return std::string(text);
  };
  const auto prior = [&](const std::optional<ScaledInverseChiSquare>& p) {
    return p ? "nu " + exact(p->nu) + ", S2 " + exact(p->s2) : std::string("flat");
  };
  const auto digest = [&](const char* name) {
    // Byte count and SHA-256 of the run folder's file, so editing the data or pedigree changes the
    // identity and blocks a resume.
    const FileDigest d = DigestFile(InRunFolder(options.directory, name));
    return d.readable ? std::to_string(d.bytes) + " bytes with SHA-256 " + d.sha256 : std::string("unreadable");
  };
  // Each random effect with the prior of its variance: "2 (flat), 3 (nu 4, S2 1)".
  std::string randomEffects;
  for (const std::int32_t effect : options.randomEffects) {
    if (!randomEffects.empty()) randomEffects += ", ";
    randomEffects += std::to_string(effect);
    randomEffects += " (" + prior(PriorOfRandomEffect(options.priors, effect)) + ")";
  }
  std::string levels;
  for (double l : settings.nlev) {
    if (!levels.empty()) levels += ' ';  // appended, not "literal + string": g++ 12 warns wrongly (-Wrestrict)
    levels += exact(l);
  }
  CheckpointIdentity identity{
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
      {"fixed coding", std::string(FixedCodingName(options.fixedCoding))},
      {"random effects", randomEffects.empty() ? "none" : randomEffects},
      {"number of data", std::to_string(settings.ndata)},
      {"number of pedigree animals", std::to_string(settings.nped)},
      {"number of animals with data", std::to_string(settings.nanimdata)},
      {"levels of the fixed effects", levels.empty() ? "none" : levels},
      {"number of covariates", std::to_string(settings.ncov)},
      {"seed", exact(settings.seed)},
      {"chain length", std::to_string(settings.chain.chainLength)},
      {"burn-in", std::to_string(settings.chain.burnIn)},
      {"lag", std::to_string(settings.chain.lag)},
      {kDataFileName, digest(kDataFileName)},
      {kPedigreeFileName, digest(kPedigreeFileName)},
  };
  // Several traits: their number, the missing number and the priors of the
  // matrices (rows a single-trait checkpoint does not have).
  if (options.traits > 0) {
    const std::string priors = DescribeCovariancePriors(options.covariancePriors);
    // Position 10 places the trait items after "inbreeding" and before "fixed coding" among the 23
    // items.
    identity.insert(identity.begin() + 10, {{kTraitsItem, std::to_string(options.traits)},
                                            {"missing observation", exact(options.missingObservation)},
                                            {"priors of R0, G0 and P0", priors.empty() ? "flat" : priors}});
  }
  return identity;
}

namespace {

// What in chain k's state does not fit a run of `counts` with `traits`
// traits (0: one, without --traits) and `randomEffects` random effects whose
// results files start with `header`, or "".
std::string StateProblem(const ChainSnapshot& snapshot, std::int32_t k, const DerivedCounts& counts, int traits,
                         std::size_t randomEffects,
                         const std::string& header) {
  const ChainState& c = snapshot.chain;
  const std::string chain = "chain " + std::to_string(k) + "'s ";
  // A cycle may equal ncycles: a chain that finished still resumes.
  if (c.cycle < 0 || c.cycle > counts.ncycles)
    return chain + "cycle " + std::to_string(c.cycle) + " is outside 0 .. " + std::to_string(counts.ncycles);
  if (TraitsOf(c.covariances) != traits)
    return chain + "state holds " + std::to_string(TraitsOf(c.covariances)) + " traits' covariances, this run " +
           std::to_string(traits);
  // A single trait (traits 0) counts one value per position.
  const std::size_t perPosition = std::size_t(std::max(traits, 1));
  // Example: neq 1000 with 2 traits needs (1000 + 1) * 2 = 2002 solutions, means and second
  // moments.
  const std::size_t values = (std::size_t(counts.neq) + 1) * perPosition;
  if (c.solution.size() != values || c.moments.mean.size() != values || c.moments.m2.size() != values)
    return chain + "state holds " + std::to_string(c.solution.size()) + " solutions and " +
           std::to_string(c.moments.mean.size()) + " means, this model " + std::to_string(values);
  // Example: nrep 50 with 2 traits needs 50 * 2 + 1 = 101 report values.
  const std::size_t reportValues = std::size_t(counts.nrep) * perPosition + 1;
  if (c.report.size() != reportValues)
    return chain + "report vector holds " + std::to_string(c.report.size()) + " values, this model's " +
           std::to_string(reportValues);
  if (c.vc.vef.size() != randomEffects || c.sums.sumVef.size() != randomEffects)
    return chain + "state holds the variances of " + std::to_string(c.vc.vef.size()) + " random effects, this run " +
           std::to_string(randomEffects);
  std::vector<double> variances{c.vc.ve, c.vc.va, c.vc.vpe, c.sums.sumVE, c.sums.sumVA, c.sums.sumVPe};
  variances.insert(variances.end(), c.vc.vef.begin(), c.vc.vef.end());
  variances.insert(variances.end(), c.sums.sumVef.begin(), c.sums.sumVef.end());
  for (double v : variances)
    if (!std::isfinite(v)) return chain + "variances or their sums are not finite numbers";
  // Example: cycle 1200 with nburn 200 has saved 1000; cycle 150 has saved 0.
  const std::int64_t saved = std::max(0, c.cycle - std::max(counts.nburn, 0));
  if (snapshot.resultsRows != saved)
    return chain + "results count " + std::to_string(snapshot.resultsRows) + " rows, but at cycle " +
           std::to_string(c.cycle) + " it has saved " + std::to_string(saved);
  if (c.moments.count != saved)
    return chain + "moments count " + std::to_string(c.moments.count) + " saved samples, but at cycle " +
           std::to_string(c.cycle) + " it has saved " + std::to_string(saved);
  const std::size_t rowLength =
      traits > 0 ? TraitResultsRowLength(counts.nrep, traits) : ResultsRowLength(counts.nrep, randomEffects);
  // The header and its line end, then each row and its line end. A 40-byte header, 120-byte rows
  // and 1000 saved give 41 + 1000 * 121 = 121041.
  const std::uint64_t bytes = header.size() + 1 + std::uint64_t(saved) * (rowLength + 1);
  if (snapshot.resultsBytes != bytes)
    return chain + "results end at byte " + std::to_string(snapshot.resultsBytes) + ", not after the header and " +
           std::to_string(saved) + " whole rows (byte " + std::to_string(bytes) + ")";
  return "";
}

}  // namespace

// Checks in order: identity, chain count, each chain's state, then each results file. The first
// problem is thrown as a UserError, so chains come back only when all of them fit.
std::vector<ChainSnapshot> ResumableChains(const std::string& path, const CheckpointIdentity& identity,
                                           const DerivedCounts& counts, const RunOptions& options,
                                           const std::string& header) {
  Checkpoint resumed = ReadCheckpoint(path);
  const std::string difference = IdentityDifference(resumed.identity, identity);
  if (!difference.empty()) {
    throw UserError("cannot resume: \"" + std::string(kCheckpointFileName) +
                    "\" belongs to another run: " + difference + " (run without --resume to start afresh)");
  }
  const std::string damaged = "cannot resume: \"" + std::string(kCheckpointFileName) + "\" does not fit this run: ";
  if (resumed.chains.size() != std::size_t(options.chains))
    throw UserError(damaged + "it holds " + std::to_string(resumed.chains.size()) + " chains, this run has " +
                   std::to_string(options.chains) + " (damaged); start afresh with --start-afresh");
  for (std::int32_t k = 1; k <= options.chains; ++k) {
    const std::string problem = StateProblem(resumed.chains[std::size_t(k - 1)], k, counts, options.traits,
                                             options.randomEffects.size(), header);
    if (!problem.empty()) throw UserError(damaged + problem + " (damaged); start afresh with --start-afresh");
  }
  // The results files are read only after every chain's state has passed.
  for (std::int32_t k = 1; k <= options.chains; ++k) {
    const ChainSnapshot& snapshot = resumed.chains[std::size_t(k - 1)];
    const std::string results = InRunFolder(options.directory, ChainFileName(kResultsStem, k));
    const std::string problem = ResumeProblem(results, snapshot.resultsBytes, snapshot.resultsSha256);
    if (!problem.empty()) throw UserError(problem);
  }
  return std::move(resumed.chains);
}
