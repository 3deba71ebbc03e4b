#include "text_table.h"

#include <cstdio>
#include <string>

#include "number_text.h"
#include "trust_verdict.h"

namespace summary {
namespace {

std::string PadLeft(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string PadRight(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::size_t NameWidth(const SummaryReport& report) {
  std::size_t width = 9;
  for (const auto& row : report.rows) width = std::max(width, row.name.size());
  return width + 1;
}

}  // namespace

void WriteTextTable(const SummaryReport& report, std::ostream& out) {
  const DrawSet& draws = report.draws;
  const std::size_t chains = draws.sources.size();
  std::size_t pooled = 0;
  if (!draws.parameters.empty())
    for (const auto& chain : draws.parameters.front().chains) pooled += chain.size();
  out << "Posterior summary of " << chains << (chains == 1 ? " chain" : " chains") << " (extra burn-in "
      << draws.selection.burn << " samples, thinning " << draws.selection.thin << "), " << pooled << " draws in all\n";
  for (std::size_t c = 0; c < chains; ++c) {
    out << "  chain " << c + 1 << ": " << draws.sources[c] << ", " << draws.rowsRead[c] << " samples read, "
        << (draws.parameters.empty() ? 0 : draws.parameters.front().chains[c].size()) << " kept\n";
  }

  const std::size_t w = NameWidth(report);
  out << "\nPosterior distribution\n" << PadRight("parameter", w);
  for (const char* h : {"mean", "SD", "median", "2.5%", "97.5%", "HPD95 low", "HPD95 high"}) out << PadLeft(h, 12);
  out << '\n';
  for (const auto& r : report.rows) {
    out << PadRight(r.name, w);
    for (double v : {r.mean, r.sd, r.median, r.q025, r.q975, r.hpdLower, r.hpdUpper})
      out << PadLeft(FormatOrNa("%.4f", v), 12);
    out << '\n';
  }

  out << "\nConvergence\n" << PadRight("parameter", w);
  for (const char* h : {"ESS bulk", "ESS tail", "ESS mean", "MCSE mean", "Geweke z", "(chain)", "ac lag1", "ac lag10",
                        "ac lag50", "R-hat"})
    out << PadLeft(h, 10);
  out << '\n';
  for (const auto& r : report.rows) {
    out << PadRight(r.name, w);
    for (double v : {r.essBulk, r.essTail, r.essMean}) out << PadLeft(FormatOrNa("%.0f", v), 10);
    out << PadLeft(FormatOrNa("%.4f", r.mcseMean), 10) << PadLeft(FormatOrNa("%.2f", r.gewekeZ), 10)
        << PadLeft(
               r.gewekeChain == 0 ? std::string() : std::string("(").append(std::to_string(r.gewekeChain)).append(")"),
               10);
    for (double v : {r.acLag1, r.acLag10, r.acLag50}) out << PadLeft(FormatOrNa("%.3f", v), 10);
    out << PadLeft(FormatOrNa("%.3f", r.rhat), 10) << '\n';
  }

  out << "\nVP = VA+VPe+VE, h2 = VA/VP, rep = (VA+VPe)/VP, c2 = VPe/VP (computed per draw).\n"
         "Geweke z is the one with the largest |z| over the chains; |z| > 2 hints at a trend.\n"
         "ESS as in Vehtari et al. (2021): bulk (rank-normalised), tail (5 % and 95 % quantiles), mean;\n"
         "aim for 400 or more. MCSE mean = SD/sqrt(ESS mean).\n"
         "R-hat > 1.01 (the larger of the bulk and the folded rank-normalised split-R-hat) means the chains have not "
         "mixed.\n";
  const TrustVerdict verdict = JudgeTrust(report);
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
  if (!report.notes.empty()) {
    out << "\nNotes:\n";
    for (const std::string& note : report.notes) out << "  - " << note << '\n';
  }
}

}  // namespace summary
