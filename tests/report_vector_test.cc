// The report vector: every level of every fixed effect, the last one as
// minus the sum of the others.
#include "sampler/report_vector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

EquationLayout Layout(std::vector<std::int32_t> levels, std::int32_t ncov) {
  EquationLayout l;
  l.nfix = std::int32_t(levels.size());
  l.ncov = ncov;
  l.firstColumn.assign(levels.size() + 1, 0);
  l.levelColumns.assign(levels.size() + 1, 0);
  std::int32_t next = 2;
  for (std::size_t i = 1; i <= levels.size(); ++i) {
    l.firstColumn[i] = next;
    l.levelColumns[i] = levels[i - 1] - 1;
    next += l.levelColumns[i];
  }
  l.nfixcol = next - 1 + ncov;
  l.nrep = l.nfixcol + l.nfix;
  return l;
}

TEST(ReportVector, TwoEffectsWithThreeAndTwoLevelsAndOneCovariate) {
  const EquationLayout l = Layout({3, 2}, 1);
  ASSERT_EQ(l.nfixcol, 5);
  ASSERT_EQ(l.nrep, 7);
  const std::vector<double> b = {0.0, 10.0, 0.5, -0.2, 0.3, 1.5, 99.0, 99.0};  // b(6), b(7): animals, not reported
  std::vector<double> report(8, -1.0);
  BuildReportVector(l, b, report);
  EXPECT_EQ(report, (std::vector<double>{-1.0, 10.0, 0.5, -0.2, -(0.5 + -0.2), 0.3, -0.3, 1.5}));
}

TEST(ReportVector, LastLevelSumsTheOtherLevelsInIncreasingOrder) {
  // 0.1 + 0.2 + 0.3 in that order differs in the last bit from other orders.
  const EquationLayout l = Layout({4}, 0);
  const std::vector<double> b = {0.0, 1.0, 0.1, 0.2, 0.3};
  std::vector<double> report(6, 0.0);
  BuildReportVector(l, b, report);
  EXPECT_EQ(report[5], -((0.1 + 0.2) + 0.3));
  EXPECT_NE(report[5], -(0.1 + (0.2 + 0.3)));
}

TEST(ReportVector, AOneLevelEffectReportsAZero) {
  const EquationLayout l = Layout({1, 2}, 0);
  std::vector<double> report(5, 7.0);
  BuildReportVector(l, {0.0, 5.0, 0.25}, report);
  EXPECT_EQ(report, (std::vector<double>{7.0, 5.0, 0.0, 0.25, -0.25}));
}

TEST(ReportVector, NoEffectsReportTheMeanAndTheCovariates) {
  const EquationLayout l = Layout({}, 2);
  std::vector<double> report(4, 7.0);
  BuildReportVector(l, {0.0, 5.0, 0.25, -1.5, 99.0}, report);
  EXPECT_EQ(report, (std::vector<double>{7.0, 5.0, 0.25, -1.5}));
}

}  // namespace
