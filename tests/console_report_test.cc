// The seven lines of the end-of-run summary.
#include "report/console_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The saved count is ncycles − nburn with no clamping, so it can be zero or negative. The lag is
// passed to WriteSummary separately.
std::string Summary(const ChainSums& sums, std::int32_t ncycles, std::int32_t nburn, std::int32_t lag) {
  DerivedCounts counts;
  counts.ncycles = ncycles;
  counts.nburn = nburn;
  counts.nsaved = ncycles - nburn;
  std::ostringstream out;
  WriteSummary(out, sums, counts, lag);
  return out.str();
}

// Lengths are shown in sweeps as cycles × lag (10 × 10 = 100, 3 × 10 = 30). The saved length stays
// in cycles (7). Means divide by the saved count: 7/7 = 1, 3.5/7 = 0.5, 14/7 = 2.
TEST(Summary, MeansOverTheSavedSamplesAndTheSweepsActuallyRun) {
  // Chain 105, burn-in 37, lag 10: 10 cycles, 3 burn-in, 7 saved.
  EXPECT_EQ(Summary(ChainSums{7.0, 3.5, 14.0}, 10, 3, 10),
            " ve=    1.00000000000000\n"
            " va=    0.500000000000000\n"
            " vpe=   2.00000000000000\n"
            " Chain length =          100\n"
            " Burn-in  =           30\n"
            " Saved chain length =            7\n"
            " lag =           10\n");
}

TEST(Summary, EachMeanIsItsSumDividedByTheSavedCount) {
  const std::string text = Summary(ChainSums{10.796262371671, 1.0, 1.0}, 10, 3, 10);
  char mean[64];
  // The expected text is produced by the same division and 14 decimals, so the test checks the
  // divisor and format, not a hand-rounded number.
  std::snprintf(mean, sizeof mean, "%.14f", 10.796262371671 / 7.0);
  EXPECT_EQ(text.substr(0, text.find('\n')), std::string(" ve=    ") + mean);
}

TEST(Summary, NoSavedSampleSaysSoInsteadOfDividingByZero) {
  EXPECT_EQ(Summary(ChainSums{}, 10, 10, 10),
            " ve=    no saved samples\n"
            " va=    no saved samples\n"
            " vpe=   no saved samples\n"
            " Chain length =          100\n"
            " Burn-in  =          100\n"
            " Saved chain length =            0\n"
            " lag =           10\n");
  // A burn-in longer than the chain: the saved count is shown negative.
  const std::string longBurnIn = Summary(ChainSums{}, 10, 25, 10);
  // 25 burn-in cycles × lag 10 = 250, and 10 − 25 = −15 saved.
  EXPECT_NE(longBurnIn.find(" Burn-in  =          250\n"), std::string::npos);
  EXPECT_NE(longBurnIn.find(" Saved chain length =          -15\n"), std::string::npos);
  // No cycle at all.
  EXPECT_EQ(Summary(ChainSums{}, 0, 0, 10).substr(0, 25), " ve=    no saved samples\n");
}

}  // namespace
