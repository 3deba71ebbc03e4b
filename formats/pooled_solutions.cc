/*
 * Reads the Solutions file of each chain of a run and pools their per-effect posterior means and
 * SDs into one set of rows. ReadChainSolutions decides whether the given file stands for several
 * chains. For each one, ReadChain reads its rows and then ReadSamples reads the results file
 * beside it, which fills the chain's sample count and mean VA. PoolSolutions relies on those two
 * values for every chain when there are several. It weighs each chain by its samples and checks
 * that all chains' rows line up.
 */
#include "formats/pooled_solutions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "formats/chain_files.h"
#include "formats/results_layout.h"
#include "io/file_error.h"

namespace {


// The number of samples and the mean of VA (VA_t of each trait t of a run
// with several traits) of the chain whose results file is `path` (NaN when
// a VA was printed as asterisks).
void ReadSamples(const std::string& path, ChainSolutions& chain) {
  const ResultsTable results = ReadResultsFile(path);
  // The sample count is the number of data rows in the results file. With no rows, every mean VA
  // is NaN rather than a division by zero.
  chain.samples = std::int64_t(results.rowLines.size());
  // No rows or zero traits means a single-trait run with one column "VA". Otherwise VA_1 to
  // VA_traits are read in trait order; for example, 2 traits give meanVA of size 2.
  const int traits = chain.rows.empty() ? 0 : chain.rows.front().traits;
  for (int t = 1; t <= std::max(traits, 1); ++t) {
    const std::string name = traits == 0 ? "VA" : "VA_" + std::to_string(t);
    const auto va = std::find(results.columnNames.begin(), results.columnNames.end(), name);
    if (va == results.columnNames.end()) throw UserError(path + ": no column " + name + " for " + chain.path);
    double sum = 0.0;
    for (double v : results.columns[std::size_t(va - results.columnNames.begin())]) sum += v;
    chain.meanVA.push_back(chain.samples > 0 ? sum / double(chain.samples) : std::numeric_limits<double>::quiet_NaN());
  }
}

ChainSolutions ReadChain(const std::filesystem::path& solutions, std::int32_t chain) {
  ChainSolutions c;
  c.path = solutions.string();
  c.rows = ReadSolutionRows(c.path);
  // The results file sits in the same folder, named from the results stem and this chain's number.
  const std::filesystem::path results = solutions.parent_path() / ChainFileName(kResultsStem, chain);
  std::error_code ignored;
  // A filesystem error goes into `ignored`, so it counts as a missing file rather than throwing
  // here.
  if (!std::filesystem::exists(results, ignored))
    throw UserError(results.string() + ": cannot open: the results file of " + c.path +
                    " is needed to pool the chains (its number of samples and mean of VA); give the one chain's "
                    "Solutions file by its chain name to use it alone");
  ReadSamples(results.string(), c);
  return c;
}

}  // namespace

std::vector<ChainSolutions> ReadChainSolutions(const std::string& solutionsPath, bool keepTexts) {
  const std::filesystem::path given(solutionsPath);
  std::vector<ChainSolutions> chains;
  // A file of another name, or chain 1's with no other chain beside it, is
  // read alone.
  std::vector<std::filesystem::path> others;
  // Only chain 1's own file name starts a search for sibling chain files.
  if (given.filename() == ChainFileName(kSolutionsStem, 1))
    others = OtherChainFiles(given.parent_path(), kSolutionsStem);
  if (others.empty()) {
    ChainSolutions alone;
    alone.path = solutionsPath;
    // A lone chain keeps samples 0 and an empty meanVA. PoolSolutions returns its rows without
    // touching them.
    alone.rows = ReadSolutionRows(solutionsPath, keepTexts);
    chains.push_back(std::move(alone));
    return chains;
  }
  chains.push_back(ReadChain(given, 1));
  for (const std::filesystem::path& other : others)
    chains.push_back(ReadChain(other, ChainOfFileName(kSolutionsStem, other.filename().string())));
  return chains;
}

std::vector<SolutionRow> PoolSolutions(const std::vector<ChainSolutions>& chains) {
  // One chain is returned untouched, so its zero samples and empty meanVA are never used.
  if (chains.size() == 1) return chains.front().rows;
  // The pooled rows start as chain 1's, so every field but the estimates comes from chain 1.
  std::vector<SolutionRow> pooled = chains.front().rows;
  const int estimates = std::max(pooled.empty() ? 0 : pooled.front().traits, 1);
  double total = 0.0;
  std::vector<double> vaSum(std::size_t(estimates), 0.0);
  for (const ChainSolutions& c : chains) {
    if (c.rows.size() != pooled.size() || (!pooled.empty() && c.rows.front().traits != pooled.front().traits))
      throw UserError(c.path + ": " + std::to_string(c.rows.size()) + " rows, " + chains.front().path + " has " +
                      std::to_string(pooled.size()) + ": not chains of one run, they cannot be pooled");
    total += double(c.samples);
    // vaSum holds n_k times mean VA_k, so vaSum / total is the mean over all samples. For example,
    // 1000 samples at 2.0 and 3000 at 4.0 give 14000 / 4000 = 3.5.
    for (int t = 0; t < estimates; ++t) vaSum[std::size_t(t)] += double(c.samples) * c.meanVA[std::size_t(t)];
  }
  for (std::size_t i = 0; i < pooled.size(); ++i) {
    SolutionRow& row = pooled[i];
    for (const ChainSolutions& c : chains) {
      const SolutionRow& r = c.rows[i];
      // Rows are matched by index, and position, kind and animal must agree in every chain.
      if (r.position != row.position || r.kind != row.kind || r.animal != row.animal)
        throw UserError(c.path + ": row " + std::to_string(i + 2) + " (position " + std::to_string(r.position) +
                        ") does not match " + chains.front().path + ": not chains of one run, they cannot be pooled");
    }
    for (int t = 0; t < estimates; ++t) {
      const double meanVA = vaSum[std::size_t(t)] / total;
      SolutionEstimate e;
      double sum = 0.0;
      for (const ChainSolutions& c : chains) sum += double(c.samples) * EstimateOf(c.rows[i], t).mean;
      e.mean = sum / total;
      double squares = 0.0;  // NaN when a chain's SD is NA (fewer than 2 samples)
      for (const ChainSolutions& c : chains) {
        const SolutionEstimate r = EstimateOf(c.rows[i], t);
        // Within-chain squares plus between-chain spread. For example, two chains of 100 samples
        // with means 1 and 3 and SD 1 give mean 2, squares 398, variance 398 / 199 = 2.
        squares += (double(c.samples) - 1.0) * r.sd * r.sd + double(c.samples) * (r.mean - e.mean) * (r.mean - e.mean);
      }
      const double variance = squares / (total - 1.0);
      e.sd = std::sqrt(variance);
      // The pooled variance serves as PEV, clamped at 0. For example, PEV 0.5 with VA 2.0 gives
      // 0.75.
      e.reliability = row.kind == "additive" && meanVA > 0.0 && !std::isnan(variance)
                          ? std::max(0.0, 1.0 - variance / meanVA)
                          : std::numeric_limits<double>::quiet_NaN();
      SetEstimate(row, t, e);
    }
  }
  return pooled;
}
