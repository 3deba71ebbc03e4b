/*
 * Writes a header and then one CSV row per report row, pairing row i with draws.parameters[i] for
 * its label and with the verdict's reasons for row i, joined by "; ", in the last column.
 */
#include "csv_table.h"

#include "formats/csv_fields.h"
#include "number_text.h"
#include "trust_verdict.h"

namespace summary {

std::string FormatCsv(const SummaryReport& report) {
  // Eight significant digits: more than the four decimals the chain is
  // written with, and stable against the last bits of the arithmetic.
  constexpr const char* kFormat = "%.8g";
  std::string csv =
      "parameter,label,draws,mean,sd,median,q2.5,q97.5,hpd95_lower,hpd95_upper,ess_bulk,ess_tail,ess_mean,mcse_mean,"
      "geweke_z,geweke_chain,ac_lag1,ac_lag10,ac_lag50,rhat,concerns\n";
  // JudgeTrust runs once for the whole report; its rowReasons follow report.rows index for index.
  const TrustVerdict verdict = JudgeTrust(report);
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    const ParameterSummary& r = report.rows[i];
    csv += r.name + ',';
    // The label and the concerns go through AppendCsvField, while the name and the numbers are
    // written as they are.
    AppendCsvField(csv, DisplayName(report.draws.parameters[i]));
    csv += ',' + std::to_string(r.draws);
    for (double v : {r.mean, r.sd, r.median, r.q025, r.q975, r.hpdLower, r.hpdUpper, r.essBulk, r.essTail, r.essMean,
                     r.mcseMean, r.gewekeZ})
      csv += ',' + FormatOrNa(kFormat, v);
    // A Geweke chain of 0 means none was chosen and is written as NA.
    csv += ',' + (r.gewekeChain == 0 ? std::string("NA") : std::to_string(r.gewekeChain));
    for (double v : {r.acLag1, r.acLag10, r.acLag50, r.rhat}) csv += ',' + FormatOrNa(kFormat, v);
    std::string concerns;
    for (const std::string& reason : verdict.rowReasons[i]) concerns += (concerns.empty() ? "" : "; ") + reason;
    csv += ',';
    AppendCsvField(csv, concerns);
    csv += '\n';
  }
  return csv;
}

}  // namespace summary
