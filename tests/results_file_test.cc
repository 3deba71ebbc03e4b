// Rows of "Results.txt" and the console line of each cycle.
#include "report/results_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ResultsRow writes an 8-character sample number, then 12-character fields with 4 decimals: VE,
// RSD, VA, VPe, then report(1 ..). Here report(1 .. 5) gives 8 + 12 * (4 + 5) = 116 characters.
TEST(ResultsRow, FieldsAtTheirColumns) {
  const VarianceComponents vc{2.25, 1.0, -0.25};
  const std::vector<double> report = {0.0, 50.96094, -0.9171, 0.52026, 0.3969, 2.5};  // report(1 .. 5)
  const std::string row = ResultsRow(1, vc, report);
  EXPECT_EQ(row,
            "       1"
            "      2.2500"
            "      1.5000"   // RSD = sqrt(VE)
            "      1.0000"
            "     -0.2500"
            "     50.9609"
            "     -0.9171"
            "      0.5203"   // rounded to 4 decimals
            "      0.3969"
            "      2.5000");
  EXPECT_EQ(row.size(), 8u + 12u * (4u + 5u));
}

// Default components print as VE 3, so RSD is sqrt(3) in characters 20 .. 31. A report holding
// only the mean gives 8 + 12 * 5 = 68.
TEST(ResultsRow, MeanAloneGivesSixtyEightCharacters) {
  const std::string row = ResultsRow(12, VarianceComponents{}, {0.0, 49.5});
  EXPECT_EQ(row.size(), 68u);
  EXPECT_EQ(row.substr(0, 8), "      12");
  EXPECT_EQ(row.substr(20, 12), "      1.7321");  // sqrt(3)
}

// 123456789 needs 9 of 8 characters, and 20000000.0000 or -1000000.0000 need 13 of 12, so each
// fills its field with asterisks. -999999.9999 fits exactly, and RSD is sqrt(2e7) = 4472.1360.
TEST(ResultsRow, ValuesTooWideForTheirFieldShowAsAsterisksAndTheRowKeepsItsLength) {
  const VarianceComponents vc{20000000.0, 1.0, 1.0};
  const std::vector<double> report = {0.0, -1000000.0, -999999.9999};
  const std::string row = ResultsRow(123456789, vc, report);
  EXPECT_EQ(row,
            "********"
            "************"
            "   4472.1360"
            "      1.0000"
            "      1.0000"
            "************"
            "-999999.9999");
}

// 61 entries are index 0 plus nrep 60, so 4 + 60 fields follow the sample number on a single line.
TEST(ResultsRow, LongReportVectorsStayOnOneLine) {
  const std::vector<double> report(61, 1.0);  // nrep 60
  const std::string row = ResultsRow(1, VarianceComponents{}, report);
  EXPECT_EQ(row.size(), 8u + 12u * 64u);
  EXPECT_EQ(row.find('\n'), std::string::npos);
}

// A cycle line has the cycle number and VE, VA, VPe without RSD: 8 + 3 * 12 = 44 characters.
TEST(CycleLine, CycleThenVeVaVpe) {
  EXPECT_EQ(CycleLine(1, VarianceComponents{2.0602, 2.4774, 0.7222}), "       1      2.0602      2.4774      0.7222");
  EXPECT_EQ(CycleLine(6000, VarianceComponents{}), "    6000      3.0000      1.0000      1.0000");
}

}  // namespace
