#pragma once
// The breeding values of every chain of a run, pooled: repgibbs --chains
// writes one Solutions file per chain (Solutions.txt, Solutions.chain<k>.txt),
// each with the posterior mean and SD of every effect over its own saved
// samples. Pooled exactly from those moments, they are the posterior mean
// and SD over all the chains' samples, as one chain of their total length
// would give them:
//   mean = sum n_k m_k / N,  variance = (sum (n_k - 1) s_k^2 + sum n_k (m_k - mean)^2) / (N - 1),
// and the reliability of a breeding value max(0, 1 - PEV / VA) with the
// pooled PEV and the mean of VA over all samples. A chain's number of
// samples n_k and its mean of VA come from its results file beside the
// Solutions file (VA as Results.txt prints it, to 4 decimals: the mean of
// 5 000 such values is within about 10^-6 of the exact one). With several
// traits each trait is pooled so, its reliability with its own VA_t.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/solutions_reader.h"

struct ChainSolutions {
  std::string path;  // the Solutions file
  std::vector<SolutionRow> rows;
  std::int64_t samples = 0;    // saved samples behind its moments
  std::vector<double> meanVA;  // posterior mean of VA (of VA_t per trait t) over them
};

// The chains to pool for `solutionsPath`: chain 1's file of a run
// ("Solutions.txt") stands for it and every Solutions.chain<k>.txt beside
// it, in chain order; a file of any other name is one chain alone. Throws
// UserError naming the file and line of a Solutions or results file that
// cannot be read, or the results file that is missing.
// With `keepTexts`, a file read alone keeps its estimates' texts.
std::vector<ChainSolutions> ReadChainSolutions(const std::string& solutionsPath, bool keepTexts = false);

// One chain: its rows as they are. Several: the rows pooled. Throws
// UserError when the chains' rows do not match (files of other runs).
std::vector<SolutionRow> PoolSolutions(const std::vector<ChainSolutions>& chains);
