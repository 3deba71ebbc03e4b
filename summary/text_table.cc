/*
 * Writes the plain-text posterior summary. It prints a header giving the chain count, the dropped
 * and thinned draws and each chain's source. It then builds two tables of string cells, one row
 * per report row, and WriteColumns lays them out under right-aligned headings after a name column
 * sized by NameWidth. Last come the verdict of JudgeTrust (concerns, advice, the publish line) and
 * the report's notes. Row i of `report.rows` is taken to describe `report.draws.parameters[i]`,
 * because the names come from the latter.
 */
#include "text_table.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "number_text.h"
#include "trust_verdict.h"

namespace summary {
namespace {

// Counts bytes, not columns, which is enough for the ASCII numbers and headings it pads. A string
// already at least `width` long comes back unchanged, never cut.
std::string PadLeft(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
// Characters as a terminal shows them: UTF-8 continuation bytes take no
// column ("Hof Müller" is 10 wide, 11 bytes).
std::size_t Columns(const std::string& s) {
  return std::size_t(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
// Pads by terminal columns, so "Hof Müller" (11 bytes, 10 columns) padded to 12 gets two blanks,
// not one.
std::string PadRight(const std::string& s, std::size_t width) {
  return Columns(s) >= width ? s : s + std::string(width - Columns(s), ' ');
}

// At least 9 so the "parameter" heading fits, plus one blank before the first number column. A
// longest name of 14 columns gives 15.
std::size_t NameWidth(const SummaryReport& report) {
  std::size_t width = 9;
  for (const ParameterDraws& p : report.draws.parameters) width = std::max(width, Columns(DisplayName(p)));
  return width + 1;
}

// Rows of right-aligned cells under their headings, one row per parameter.
// A column is `minWidth` wide, or wider when a cell needs it (a variance of
// 10^6 and more at four decimals), so that at least one blank always parts
// it from its neighbour and the column stays aligned.
void WriteColumns(const SummaryReport& report, std::size_t nameWidth, const std::vector<std::string>& headers,
                  std::size_t minWidth, const std::vector<std::vector<std::string>>& cells, std::ostream& out) {
  // Each column grows from `minWidth` to one more than its longest heading or cell. With minWidth
  // 12, a cell "1234567.8901" (12 characters) makes the column 13. Every row needs as many cells
  // as there are headings.
  std::vector<std::size_t> widths(headers.size(), minWidth);
  for (std::size_t k = 0; k < headers.size(); ++k) {
    widths[k] = std::max(widths[k], headers[k].size() + 1);
    for (const auto& row : cells) widths[k] = std::max(widths[k], row[k].size() + 1);
  }
  out << PadRight("parameter", nameWidth);
  for (std::size_t k = 0; k < headers.size(); ++k) out << PadLeft(headers[k], widths[k]);
  out << '\n';
  for (std::size_t i = 0; i < cells.size(); ++i) {
    out << PadRight(DisplayName(report.draws.parameters[i]), nameWidth);
    for (std::size_t k = 0; k < headers.size(); ++k) out << PadLeft(cells[i][k], widths[k]);
    out << '\n';
  }
}

}  // namespace

void WriteTextTable(const SummaryReport& report, std::ostream& out) {
  const DrawSet& draws = report.draws;
  const std::size_t chains = draws.sources.size();
  // The kept draws of the first parameter stand for all parameters. With no parameters the count
  // stays 0.
  std::size_t pooled = 0;
  if (!draws.parameters.empty())
    for (const auto& chain : draws.parameters.front().chains) pooled += chain.size();
  out << "Posterior summary of " << chains << (chains == 1 ? " chain" : " chains") << " ("
      << DroppedText(draws.selection) << ", thinning " << draws.selection.thin << "), " << pooled << " draws in all\n";
  for (std::size_t c = 0; c < chains; ++c) {
    out << "  chain " << c + 1 << ": " << draws.sources[c] << ", " << draws.rowsRead[c] << " samples read, "
        << (draws.parameters.empty() ? 0 : draws.parameters.front().chains[c].size()) << " kept\n";
  }

  const std::size_t w = NameWidth(report);
  std::vector<std::vector<std::string>> posterior;
  for (const auto& r : report.rows) {
    std::vector<std::string>& cells = posterior.emplace_back();
    for (double v : {r.mean, r.sd, r.median, r.q025, r.q975, r.hpdLower, r.hpdUpper})
      cells.push_back(FormatOrNa("%.4f", v));
  }
  out << "\nPosterior distribution\n";
  WriteColumns(report, w, {"mean", "SD", "median", "2.5%", "97.5%", "HPD95 low", "HPD95 high"}, 12, posterior, out);

  std::vector<std::vector<std::string>> convergence;
  for (const auto& r : report.rows) {
    std::vector<std::string>& cells = convergence.emplace_back();
    for (double v : {r.essBulk, r.essTail, r.essMean}) cells.push_back(FormatOrNa("%.0f", v));
    cells.push_back(FormatOrNa("%.4f", r.mcseMean));
    cells.push_back(FormatOrNa("%.2f", r.gewekeZ));
    // The cell stays empty when no chain is named; otherwise chain 3 gives "(3)", under the
    // "(chain)" heading beside the Geweke z.
    cells.push_back(r.gewekeChain == 0 ? std::string()
                                       : std::string("(").append(std::to_string(r.gewekeChain)).append(")"));
    for (double v : {r.acLag1, r.acLag10, r.acLag50}) cells.push_back(FormatOrNa("%.3f", v));
    cells.push_back(FormatOrNa("%.3f", r.rhat));
  }
  out << "\nConvergence\n";
  WriteColumns(report, w,
               {"ESS bulk", "ESS tail", "ESS mean", "MCSE mean", "Geweke z", "(chain)", "ac lag1", "ac lag10",
                "ac lag50", "R-hat"},
               10, convergence, out);

  // One verdict serves both the rule text, through its test count, and the concern block below.
  const TrustVerdict verdict = JudgeTrust(report);
  out << "\nVP = VA+VPe+VE, h2 = VA/VP, rep = (VA+VPe)/VP, c2 = VPe/VP (computed per draw).\n"
      << GewekeRuleText(verdict.gewekeTests)
      << "\n"
         "ESS as in Vehtari et al. (2021): bulk (rank-normalised), tail (5 % and 95 % quantiles), mean;\n"
         "aim for 400 or more. MCSE mean = SD/sqrt(ESS mean).\n"
         "R-hat > 1.01 (the larger of the bulk and the folded rank-normalised split-R-hat) means the chains have not "
         "mixed.\n";
  // Advice is printed only under the concerns heading, since JudgeTrust fills it only when there
  // is a concern.
  if (!verdict.concerns.empty()) {
    out << "\nNot yet trustworthy:\n";
    for (const Concern& c : verdict.concerns) {
      out << "  - " << c.parameter << ": ";
      for (std::size_t k = 0; k < c.reasons.size(); ++k) out << (k ? "; " : "") << c.reasons[k];
      out << '\n';
    }
    out << "What to do:\n";
    for (const std::string& advice : verdict.advice) out << "  - " << advice << '\n';
  }
  // The blank line goes before the publish text only when no concern block was printed above it.
  if (!verdict.publish.empty()) out << (verdict.concerns.empty() ? "\n" : "") << verdict.publish << '\n';
  if (!report.notes.empty()) {
    out << "\nNotes:\n";
    for (const std::string& note : report.notes) out << "  - " << note << '\n';
  }
}

}  // namespace summary
