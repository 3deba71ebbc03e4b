/*
 * Writes the end-of-run summary: the means of the summed variances over the saved samples, then
 * the chain lengths, which WriteChainLengths can also print on their own.
 */
#include "report/console_report.h"

#include "io/number_format.h"

void WriteSummary(std::ostream& out, const ChainSums& sums, const DerivedCounts& counts, std::int32_t lag,
                  const std::vector<std::int32_t>& randomEffects) {
  const auto mean = [&](double sum) {
    if (counts.nsaved <= 0) return std::string("no saved samples");
    return FreeReal(sum / double(counts.nsaved));
  };
  out << " ve=    " << mean(sums.sumVE) << '\n';
  out << " va=    " << mean(sums.sumVA) << '\n';
  out << " vpe=   " << mean(sums.sumVPe) << '\n';
  for (std::size_t r = 0; r < randomEffects.size() && r < sums.sumVef.size(); ++r) {
    const std::string name = "vef" + std::to_string(randomEffects[r]) + "=";
    // Pads the label to seven characters so each value starts in the same column as after " ve=
    // "; "vef2=" gets two spaces, and a label of seven or more characters gets one.
    out << ' ' << name << std::string(name.size() < 7 ? 7 - name.size() : 1, ' ') << mean(sums.sumVef[r]) << '\n';
  }
  WriteChainLengths(out, counts, lag);
}

void WriteChainLengths(std::ostream& out, const DerivedCounts& counts, std::int32_t lag) {
  // Sweeps are cycles times lag, formed in 64 bits: a lag of 10 and 5000 cycles give 50000.
  out << " Chain length = " << FreeWhole(std::int64_t(lag) * counts.ncycles) << '\n';
  out << " Burn-in  = " << FreeWhole(std::int64_t(lag) * counts.nburn) << '\n';
  out << " Saved chain length = " << FreeWhole(counts.nsaved) << '\n';
  out << " lag = " << FreeWhole(lag) << '\n';
}
