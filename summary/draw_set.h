#pragma once
// The draws that enter the summary: every column of the Results files after
// the dropped first samples and thinning, plus the derived genetic parameters, in the
// order they are reported (variances and derived parameters first).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "formats/results_layout.h"

namespace summary {

struct DrawSelection {
  std::size_t drop = 0;  // saved samples dropped from the start of each chain
  std::size_t thin = 1;  // keep every thin-th sample after the burn-in
};

struct ParameterDraws {
  std::string name;
  std::string meaning;                      // short explanation for the reader
  bool plotted = false;                     // variance or derived parameter: gets plots in the report
  std::vector<std::vector<double>> chains;  // draws per chain; NaN = unreadable value
  // Non-empty when some kept draws could not be read (printed as asterisks):
  // every statistic of this parameter is then NA.
  std::string unreadableNote;
  // Range of the parameter itself (a variance >= 0, a ratio in [0, 1]):
  // its density plot is cut there.
  double lowerBound = -std::numeric_limits<double>::infinity();
  double upperBound = std::numeric_limits<double>::infinity();
  std::int64_t effect = 0, level = 0;  // a level of a fixed effect (ef<effect>lev<level>); 0 otherwise
  std::string label{};                 // the breeder's name of a level ("herd: Hof Müller"); empty: none
};

// The name a reader sees: the breeder's label when there is one.
inline const std::string& DisplayName(const ParameterDraws& p) { return p.label.empty() ? p.name : p.label; }

struct DrawSet {
  std::vector<std::string> sources;   // one file per chain
  std::vector<std::size_t> rowsRead;  // rows per file before selection
  DrawSelection selection;
  std::vector<std::string> readingNotes;   // from the files, e.g. a torn last row
  std::vector<ParameterDraws> parameters;  // in report order
};

// Throws UserError when the files do not have the same columns.
// The files are taken over: their columns become the draws.
DrawSet SelectDraws(std::vector<ResultsTable> files, const DrawSelection& selection);

// Shortest chain length after selection (0 when there is no chain).
std::size_t ShortestChain(const DrawSet& draws);

// "first 100 saved samples of each chain dropped" or "no sample dropped",
// for the heading of the table and the report.
std::string DroppedText(const DrawSelection& selection);

}  // namespace summary
