// The report vector: every level of every fixed effect, the last one as
// minus the sum of the others.
#include "sampler/report_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

EquationLayout Layout(std::vector<std::int32_t> levels, std::int32_t ncov) {
  EquationLayout l;
  l.nfix = std::int32_t(levels.size());
  l.ncov = ncov;
  l.firstColumn.assign(levels.size() + 1, 0);
  l.levelColumns.assign(levels.size() + 1, 0);
  l.kind.assign(levels.size() + 1, EffectKind::kFixed);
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

TEST(ReportVector, ARandomEffectReportsEveryLevelAsDrawn) {
  // Effect 1 effect-coded with 2 levels, effect 2 random with 3, a covariate.
  RunSettings s;
  s.nfix = 2;
  s.nlev = {2.0, 3.0};
  s.nlevcol = 3;
  s.ncov = 1;
  s.chain = kDefaultChain;
  s.effectKinds = {EffectKind::kFixed, EffectKind::kRandom};
  const std::vector<double> b = {0.0, 5.0, 0.25, 0.5, -0.125, 1.0, 2.0};
  // Under reference coding only the fixed effect is turned into effect-coded
  // parameters (shift 0.25 / 2 into the mean); the random levels are the same.
  const struct {
    FixedCoding coding;
    std::vector<double> report;
  } cases[] = {
      {FixedCoding::kEffect, {7.0, 5.0, 0.25, -0.25, 0.5, -0.125, 1.0, 2.0}},
      {FixedCoding::kReference, {7.0, 5.125, 0.125, -0.125, 0.5, -0.125, 1.0, 2.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(FixedCodingName(c.coding)));
    const EquationLayout l = MakeEquationLayout(s, DeriveCounts(s), c.coding);
    ASSERT_EQ(l.nfixcol, 6);
    ASSERT_EQ(l.nrep, 7);
    std::vector<double> report(8, 7.0);
    BuildReportVector(l, b, report);
    EXPECT_EQ(report, c.report);
    // Each fixed position's reported value: the random levels (positions 3 ..
    // 5) sit one further on, past effect 1's last level; the covariate last.
    const double reported[] = {0.0, c.report[1], c.report[2], 0.5, -0.125, 1.0, 2.0};
    for (std::int32_t i = 1; i <= 6; ++i) EXPECT_EQ(ReportedFixedValue(l, report, i), reported[i]) << "position " << i;
  }
}

TEST(ReportVector, NoEffectsReportTheMeanAndTheCovariates) {
  const EquationLayout l = Layout({}, 2);
  std::vector<double> report(4, 7.0);
  BuildReportVector(l, {0.0, 5.0, 0.25, -1.5, 99.0}, report);
  EXPECT_EQ(report, (std::vector<double>{7.0, 5.0, 0.25, -1.5}));
}

}  // namespace

// Reference coding: the columns are the levels measured from the last level
// (0). The report gives the same fit in effect-coded parameters: each level
// less the mean s of its effect's levels, the last level minus the sum of
// the others, and the mean plus every effect's s.
TEST(ReportVector, ReferenceCodedSamplesAreReportedEffectCoded) {
  EquationLayout l = Layout({3, 2}, 1);
  l.fixedCoding = FixedCoding::kReference;
  // Mean 10 at levels (3, 2); effect 1 levels 3, 0, 0 (s = 1); effect 2
  // levels 1, 0 (s = 0.5); covariate 2.
  const std::vector<double> b = {0.0, 10.0, 3.0, 0.0, 1.0, 2.0, 99.0};
  std::vector<double> report(8, -1.0);
  BuildReportVector(l, b, report);
  EXPECT_EQ(report, (std::vector<double>{-1.0, 11.5, 2.0, -1.0, -1.0, 0.5, -0.5, 2.0}));
  // Every combination of levels gets the fit it had: mean + level + level.
  const double reference[3][2] = {{13.0 + 1.0, 13.0}, {10.0 + 1.0, 10.0}, {10.0 + 1.0, 10.0}};
  for (int m = 0; m < 3; ++m) {
    for (int k = 0; k < 2; ++k) EXPECT_EQ(report[1] + report[2 + m] + report[5 + k], reference[m][k]);
  }
  // Each fixed position of the equations reads its effect-coded value.
  const double expected[] = {11.5, 2.0, -1.0, 0.5, 2.0};
  for (std::int32_t i = 1; i <= l.nfixcol; ++i) EXPECT_EQ(ReportedFixedValue(l, report, i), expected[i - 1]) << i;
}

TEST(ReportVector, ReferenceCodingShiftsInTheStatedOrderOfOperations) {
  // Values whose sums and quotient round: the report is these expressions.
  EquationLayout l = Layout({1, 4, 2}, 0);
  l.fixedCoding = FixedCoding::kReference;
  const std::vector<double> b = {0.0, 1.0, 0.1, 0.2, 0.7, 0.3};
  std::vector<double> report(9, 0.0);
  BuildReportVector(l, b, report);
  const double s2 = ((0.0 + 0.1) + 0.2 + 0.7) / 4.0, s3 = (0.0 + 0.3) / 2.0;
  const double levels[] = {0.1 - s2, 0.2 - s2, 0.7 - s2};
  EXPECT_EQ(report, (std::vector<double>{0.0, (1.0 + 0.0) + s2 + s3, 0.0, levels[0], levels[1], levels[2],
                                         -((0.0 + levels[0]) + levels[1] + levels[2]), 0.3 - s3,
                                         -(0.0 + (0.3 - s3))}));
  // The one-level effect, which has no column, shifts nothing and reads as
  // its zero; positions after it skip it.
  EXPECT_EQ(ReportedFixedValue(l, report, 2), levels[0]);
  EXPECT_EQ(ReportedFixedValue(l, report, 5), 0.3 - s3);
}
