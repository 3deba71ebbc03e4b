/*
 * Builds the text a run with several traits writes: the Results.txt header and rows, the console
 * line of each cycle and the end-of-run summary. TraitColumnNames and TraitResultsRow must list
 * columns in the same order: the upper triangles of the three matrices in kCovarianceKinds order,
 * then each trait's report vector. TraitResultsRowLength predicts a row's length from that same
 * layout, so all three must change together.
 */
#include "report/trait_results.h"

#include "formats/results_layout.h"
#include "formats/trait_labels.h"
#include "io/number_format.h"
#include "report/console_report.h"

namespace {

// Any kind other than residual or additive selects P0.
const TraitMatrix& MatrixOf(const TraitCovariances& c, CovarianceKind kind) {
  return kind == CovarianceKind::kResidual ? c.r0 : kind == CovarianceKind::kAdditive ? c.g0 : c.p0;
}

}  // namespace

std::vector<std::string> TraitColumnNames(const EquationLayout& l, int traits) {
  std::vector<std::string> names = CovarianceLabels(traits);
  for (int t = 1; t <= traits; ++t) {
    names.push_back(TraitColumnName("MEAN", t));
    for (std::int32_t e = 1; e <= l.nfix; ++e)
      for (std::int32_t level = 1; level <= l.levelColumns[e] + 1; ++level)
        names.push_back(TraitColumnName(LevelName(e, level), t));
    for (std::int32_t k = 1; k <= l.ncov; ++k) names.push_back(TraitColumnName(CovariateName(k), t));
  }
  return names;
}

std::string TraitHeaderLine(const std::vector<std::string>& names) {
  std::string header = "    ITER";
  for (const std::string& name : names) {
    const std::size_t width = std::size_t(kValueWidth);
    // Pads to the value width, so "VE_1" in 12 gets 8 blanks; a name of 12 or more characters gets
    // one blank so names never run together.
    header += std::string(name.size() < width ? width - name.size() : 1, ' ');
    header += name;
  }
  return header;
}

std::string TraitResultsRow(std::int64_t sample, const TraitCovariances& c, const std::vector<double>& report) {
  std::string row;
  AppendWhole(row, sample, kIterWidth);
  for (CovarianceKind kind : kCovarianceKinds) {
    const TraitMatrix& m = MatrixOf(c, kind);
    for (int i = 0; i < m.n; ++i)
      for (int j = i; j < m.n; ++j) AppendFixed(row, m(i, j), kValueWidth, kValueDecimals);
  }
  // Starts at 1 because index 0 of the report is unused; every trait's vector follows in one pass.
  for (std::size_t n = 1; n < report.size(); ++n) AppendFixed(row, report[n], kValueWidth, kValueDecimals);
  return row;
}

std::size_t TraitResultsRowLength(std::int32_t nrep, int traits) {
  const std::size_t t = std::size_t(traits);
  // Each matrix has t(t+1)/2 upper-triangle entries. With 2 traits and nrep 5, that is 3*3 + 2*5 =
  // 19 values, so 8 + 19*12 = 236 characters at the widths the header describes.
  return std::size_t(kIterWidth) + std::size_t(kValueWidth) * (3 * t * (t + 1) / 2 + t * std::size_t(nrep));
}

std::string TraitCycleLine(std::int64_t cycle, const TraitCovariances& c) {
  std::string line;
  AppendWhole(line, cycle, 8);
  // Only the diagonals are shown, one VE, VA and VPe triple per trait; r0.n gives the trait count.
  for (int t = 0; t < c.r0.n; ++t) {
    AppendFixed(line, c.r0(t, t), 12, 4);
    AppendFixed(line, c.g0(t, t), 12, 4);
    AppendFixed(line, c.p0(t, t), 12, 4);
  }
  return line;
}

void WriteTraitSummary(std::ostream& out, const TraitCovariances& sums, const DerivedCounts& counts, std::int32_t lag) {
  for (CovarianceKind kind : kCovarianceKinds) {
    const TraitMatrix& m = MatrixOf(sums, kind);
    for (int i = 0; i < m.n; ++i) {
      for (int j = i; j < m.n; ++j) {
        std::string label = CovarianceLabel(kind, i + 1, j + 1);
        // Pads short labels to 9 characters so the "=" signs line up.
        label.resize(std::max<std::size_t>(label.size(), 9), ' ');
        out << ' ' << label << "= "
            << (counts.nsaved <= 0 ? std::string("no saved samples") : FreeReal(m(i, j) / double(counts.nsaved)))
            << '\n';
      }
    }
  }
  WriteChainLengths(out, counts, lag);
}
