#include "csv_table.h"

#include "number_text.h"

namespace summary {

std::string FormatCsv(const SummaryReport& report) {
  // Eight significant digits: more than the four decimals the chain is
  // written with, and stable against the last bits of the arithmetic.
  constexpr const char* kFormat = "%.8g";
  std::string csv =
      "parameter,draws,mean,sd,median,q2.5,q97.5,hpd95_lower,hpd95_upper,ess_bulk,ess_tail,ess_mean,mcse_mean,"
      "geweke_z,geweke_chain,ac_lag1,ac_lag10,ac_lag50,rhat\n";
  for (const auto& r : report.rows) {
    csv += r.name + ',' + std::to_string(r.draws);
    for (double v : {r.mean, r.sd, r.median, r.q025, r.q975, r.hpdLower, r.hpdUpper, r.essBulk, r.essTail, r.essMean,
                     r.mcseMean, r.gewekeZ})
      csv += ',' + FormatOrNa(kFormat, v);
    csv += ',' + (r.gewekeChain == 0 ? std::string("NA") : std::to_string(r.gewekeChain));
    for (double v : {r.acLag1, r.acLag10, r.acLag50, r.rhat}) csv += ',' + FormatOrNa(kFormat, v);
    csv += '\n';
  }
  return csv;
}

}  // namespace summary
