/*
 * Looks for chains that are not valid independent chains of one model, using the run record that
 * ReadRunRecordBeside reads beside each results file, and separately by comparing the draws
 * themselves. ChainOriginNotes turns each file into an Origin that pairs its record with the
 * record entry naming that file. It then compares every pair once for different inputs, a shared
 * xoshiro256 seed and stream, or classic sequences that overlap. CopiedChainNotes needs no
 * records: it flags a chain whose draws match an earlier chain's bit for bit.
 */
#include "chain_origins.h"

#include <cstring>
#include <filesystem>

#include "formats/run_record_reader.h"
#include "io/input_paths.h"
#include "sampler/generators/classic_generator.h"
#include "sampler/generators/draw_budget.h"

namespace summary {

namespace {

// One chain's position, its file, its run record, and that record's entry for this results file.
struct Origin {
  std::size_t chain;  // 1-based, in the order given
  std::string file;
  RunRecordInputs run;
  RecordedChainOrigin numbers;
};

// %.17g prints enough digits for a double to read back unchanged, so the seed in a note is exact.
std::string Exact(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

std::string Name(const Origin& o) { return "chain " + std::to_string(o.chain) + " (" + o.file + ")"; }

// Numbers a chain of this run draws, by the estimate of the period warning.
unsigned long long DrawsOf(const RunRecordInputs& run) {
  // A negative sweep or equation count counts as unknown and gives 0 draws; no distance is below
  // 0, so no overlap is reported.
  if (run.sweeps < 0 || run.equations < 0) return 0;
  return EstimatedDraws(run.sweeps, run.equations);
}

// The note when b's classic sequence starts inside the numbers a draws.
std::string ClassicOverlap(const Origin& a, const Origin& b) {
  // This is the distance along the classic cycle from a's first state to b's; b overlaps only if
  // it starts within the numbers a uses up.
  const std::uint64_t distance = ClassicDistance(a.numbers.firstState, b.numbers.firstState);
  const unsigned long long draws = DrawsOf(a.run);
  if (distance >= draws) return "";
  return Name(b) + " starts " + std::to_string(distance) + " numbers after " + Name(a) +
         " in the classic generator's cycle, within the about " + std::to_string(draws) + " numbers " + "chain " +
         std::to_string(a.chain) +
         " draws: the two share random numbers and are not independent (R-hat cannot see it); run the chains "
         "with repgibbs --chains, or with --generator xoshiro256 and a --stream each";
}

// "another data.txt" or "another pedi.txt" when both records know their
// inputs and these differ; empty otherwise.
std::string OtherInput(const RunRecordInputs& a, const RunRecordInputs& b) {
  // Without both data hashes nothing is claimed; data is compared before pedigree, so only the
  // first difference found is named.
  if (a.dataSha256.empty() || b.dataSha256.empty()) return "";
  if (a.dataSha256 != b.dataSha256) return "another data.txt";
  if (a.pedigreeSha256 != b.pedigreeSha256) return "another pedi.txt";
  return "";
}

}  // namespace

std::string SolutionsOriginNote(const std::string& solutionsFile, const std::string& firstResults) {
  RunRecordInputs solutionsRun, chainRun;
  std::string solutionsRecord, chainRecord;
  // If either run record is missing, no note is given.
  if (!ReadRunRecordBeside(solutionsFile, &solutionsRun, &solutionsRecord) ||
      !ReadRunRecordBeside(firstResults, &chainRun, &chainRecord))
    return "";
  const std::string other = OtherInput(solutionsRun, chainRun);
  if (other.empty()) return "";
  return "the breeding values of --solutions " + solutionsFile + " come from another run's inputs than chain 1 (" +
         firstResults + "): their run records " + solutionsRecord + " and " + chainRecord + " name " + other;
}

std::vector<std::string> ChainOriginNotes(const std::vector<std::string>& resultFiles) {
  std::vector<Origin> origins;
  for (std::size_t i = 0; i < resultFiles.size(); ++i) {
    const std::filesystem::path file(resultFiles[i]);
    Origin o{i + 1, resultFiles[i], {}, {}};
    std::string record;
    // A file without a run record is left out of every comparison.
    if (!ReadRunRecordBeside(resultFiles[i], &o.run, &record)) continue;
    for (const RecordedChainOrigin& c : o.run.chains) {
      // Only the file name is matched against the record's entries, not the directory; each
      // matching entry adds this chain.
      if (c.results == file.filename().string()) {
        o.numbers = c;
        origins.push_back(o);
      }
    }
  }
  std::vector<std::string> notes;
  for (std::size_t x = 0; x < origins.size(); ++x) {
    for (std::size_t y = x + 1; y < origins.size(); ++y) {
      const Origin& a = origins[x];
      const Origin& b = origins[y];
      // Chains from different inputs get only this note; the random-number checks are skipped for
      // the pair.
      if (const std::string other = OtherInput(a.run, b.run); !other.empty()) {
        notes.push_back(Name(a) + " and " + Name(b) + " come from different inputs (their run records name " + other +
                        "): they are not chains of one model");
        continue;
      }
      // Chains that use different generators share no numbers, so nothing more is checked.
      if (a.run.generator != b.run.generator) continue;
      if (a.numbers.hasStream && b.numbers.hasStream && a.run.seed == b.run.seed &&
          a.numbers.stream == b.numbers.stream) {
        notes.push_back(Name(a) + " and " + Name(b) + " draw the same random numbers (xoshiro256, seed " +
                        Exact(a.run.seed) + ", stream " + std::to_string(a.numbers.stream) +
                        "): they are not independent; give each chain its own --stream");
      }
      // Both first states must be recorded and valid; a before b is tried first, then b before a,
      // and at most one overlap note is kept per pair.
      if (a.numbers.hasFirstState && b.numbers.hasFirstState && IsValidClassicState(a.numbers.firstState) &&
          IsValidClassicState(b.numbers.firstState)) {
        std::string note = ClassicOverlap(a, b);
        if (note.empty()) note = ClassicOverlap(b, a);
        if (!note.empty()) notes.push_back(note);
      }
    }
  }
  return notes;
}

std::vector<std::string> CopiedChainNotes(const DrawSet& draws) {
  // Compares chains a and b of every parameter with memcmp, so equality is bitwise: 0.0 and -0.0
  // differ, while identical NaN bits match.
  const auto sameDraws = [&](std::size_t a, std::size_t b) {
    for (const ParameterDraws& p : draws.parameters) {
      const std::vector<double>& x = p.chains[a];
      const std::vector<double>& y = p.chains[b];
      if (x.size() != y.size() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) != 0) return false;
    }
    return true;
  };
  std::vector<std::string> notes;
  const std::size_t n = draws.sources.size();
  std::vector<bool> copied(n, false);
  for (std::size_t b = 1; b < n; ++b) {
    for (std::size_t a = 0; a < b && !copied[b]; ++a) {
      // An earlier chain that is itself a copy, or that read no rows, is never used as the
      // original, so empty chains are not flagged against one another; each later chain is
      // reported at most once.
      if (copied[a] || draws.rowsRead[a] == 0 || !sameDraws(a, b)) continue;
      copied[b] = true;
      const std::string first = "chain " + std::to_string(a + 1) + " (" + draws.sources[a] + ")";
      const std::string second = "chain " + std::to_string(b + 1) + " (" + draws.sources[b] + ")";
      // SameFile decides only the wording; both cases describe one chain counted twice.
      notes.push_back(SameFile(draws.sources[a], draws.sources[b])
                          ? second + " is the same file as " + first +
                                ", given twice: it is one chain counted twice, and R-hat comparing them says nothing"
                          : second + " holds the same draws as " + first +
                                ", row for row: a copy of one chain, counted twice, and R-hat comparing them says "
                                "nothing");
    }
  }
  return notes;
}

}  // namespace summary
