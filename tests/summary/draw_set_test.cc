#include "draw_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "io/user_error.h"
#include "summary_report.h"

namespace summary {
namespace {

ResultsTable Chain(std::size_t rows, std::vector<std::string> labels = {"ef1lev1"}) {
  ResultsTable f;
  f.path = "chain.txt";
  f.columnNames = {"VE", "RSD", "VA", "VPe", "MEAN"};
  for (auto& l : labels) f.columnNames.push_back(l);
  f.columns.assign(f.columnNames.size(), {});
  for (std::size_t r = 0; r < rows; ++r) {
    const double ve = 1.0 + double(r), va = 2.0 * double(r + 1), vpe = 0.5;
    f.columns[0].push_back(ve);
    f.columns[1].push_back(std::sqrt(ve));
    f.columns[2].push_back(va);
    f.columns[3].push_back(vpe);
    f.columns[4].push_back(50.0 + double(r));
    for (std::size_t j = 5; j < f.columnNames.size(); ++j) f.columns[j].push_back(0.1 * double(r));
    f.rowLines.push_back(r + 2);
  }
  return f;
}

const ParameterDraws& Find(const DrawSet& set, const std::string& name) {
  for (const auto& p : set.parameters)
    if (p.name == name) return p;
  throw std::runtime_error("no parameter " + name);
}

TEST(DrawSet, BurnInThenThinningKeepsTheRightRows) {
  // rows 0..9, burn 3, thin 3: rows 3, 6, 9 -> MEAN 53, 56, 59
  const DrawSet set = SelectDraws({Chain(10)}, {3, 3});
  EXPECT_EQ(Find(set, "MEAN").chains[0], (std::vector<double>{53, 56, 59}));
  EXPECT_EQ(SelectDraws({Chain(3)}, {5, 1}).parameters[0].chains[0].size(), 0u);
}

TEST(DrawSet, VariancesAndDerivedParametersComeFirstAndArePerDraw) {
  const DrawSet set = SelectDraws({Chain(3)}, {});
  std::vector<std::string> order;
  for (const auto& p : set.parameters) order.push_back(p.name);
  EXPECT_EQ(order, (std::vector<std::string>{"VE", "RSD", "VA", "VPe", "VP", "h2", "rep", "c2", "MEAN", "ef1lev1"}));
  // Row 1: VE 2, VA 4, VPe 0.5 -> VP 6.5
  EXPECT_DOUBLE_EQ(Find(set, "VP").chains[0][1], 6.5);
  EXPECT_DOUBLE_EQ(Find(set, "h2").chains[0][1], 4.0 / 6.5);
  EXPECT_DOUBLE_EQ(Find(set, "rep").chains[0][1], 4.5 / 6.5);
  EXPECT_DOUBLE_EQ(Find(set, "c2").chains[0][1], 0.5 / 6.5);
}

// The variances of random effects follow VPe, count in VP (so in h2, rep
// and c2) and have their share of VP.
TEST(DrawSet, RandomEffectVariancesCountInVpAndHaveTheirShare) {
  ResultsTable f = Chain(3, {"ef1lev1", "ef1lev2", "ef2lev1"});
  f.columnNames.insert(f.columnNames.begin() + 4, {"Vef1", "Vef2"});
  f.columns.insert(f.columns.begin() + 4, {{1.0, 1.5, 2.0}, {0.25, 0.25, 0.25}});
  const DrawSet set = SelectDraws({f}, {});
  std::vector<std::string> order;
  for (const auto& p : set.parameters) order.push_back(p.name);
  EXPECT_EQ(order, (std::vector<std::string>{"VE", "RSD", "VA", "VPe", "Vef1", "Vef2", "VP", "h2", "rep", "c2",
                                             "Vef1/VP", "Vef2/VP", "MEAN", "ef1lev1", "ef1lev2", "ef2lev1"}));
  // Row 1: VE 2, VA 4, VPe 0.5, Vef1 1.5, Vef2 0.25 -> VP 8.25
  EXPECT_EQ(Find(set, "VP").chains[0][1], 8.25);
  EXPECT_EQ(Find(set, "h2").chains[0][1], 4.0 / 8.25);
  EXPECT_EQ(Find(set, "Vef1/VP").chains[0][1], 1.5 / 8.25);
  EXPECT_EQ(Find(set, "Vef2/VP").chains[0][1], 0.25 / 8.25);
  EXPECT_EQ(Find(set, "Vef2/VP").upperBound, 1.0);
  EXPECT_EQ(Find(set, "VP").meaning, "phenotypic variance VA+VPe+VE+Vef1+Vef2");
  EXPECT_EQ(Find(set, "ef2lev1").meaning, "random effect 2, level 1");
  EXPECT_TRUE(Find(set, "Vef1").plotted);
}

TEST(DrawSet, ChainsWithDifferentColumnsAreRefused) {
  ResultsTable other = Chain(5, {"ef1lev1", "cov1"});
  other.path = "other.txt";
  try {
    SelectDraws({Chain(5), other}, {});
    FAIL();
  } catch (const UserError& e) {
    EXPECT_NE(
        std::string(e.what()).find("other.txt:1: header column 8: expected no column as in chain.txt, found 'cov1'"),
        std::string::npos)
        << e.what();
  }
}

// An unreadable VA must make VA and everything derived from it NA, name the
// file and line, and leave VE alone; one in the burn-in does not matter.
// Asterisks after readable values look like a chain that ran away; a
// column of nothing but asterisks is a trait on too large a scale.
TEST(DrawSet, UnreadableValuesMakeTheirParametersNa) {
  struct Case {
    std::size_t from, to;  // rows of VA printed as asterisks
    std::string note;
  };
  const Case cases[] = {
      {20, 21, "VA: 1 kept value(s) printed as ************ (too wide for the column; the chain has probably "
               "diverged), first at chain.txt, line 22"},
      {0, 30, "VA: 30 kept value(s) printed as ************ (too wide for the column: every value is, so the values "
              "are too large for the 12-character field of Results.txt, not a fault of the chain; rescale the trait "
              "(divide the observations by a power of 10, which divides the variances by its square) and run again), "
              "first at chain.txt, line 2"},
  };
  for (const Case& c : cases) {
    ResultsTable f = Chain(30);
    for (std::size_t r = c.from; r < c.to; ++r) f.columns[2][r] = NAN;
    const SummaryReport report = SummariseDraws(SelectDraws({f}, {}));
    for (const auto& row : report.rows) {
      const bool affected =
          row.name == "VA" || row.name == "VP" || row.name == "h2" || row.name == "rep" || row.name == "c2";
      EXPECT_EQ(std::isnan(row.mean), affected) << row.name;
    }
    bool named = false;
    for (const auto& note : report.notes) named |= note.find(c.note) != std::string::npos;
    EXPECT_TRUE(named) << c.note;
  }
  ResultsTable f = Chain(30);
  f.columns[2][20] = NAN;
  const SummaryReport burnt = SummariseDraws(SelectDraws({f}, {21, 1}));
  EXPECT_FALSE(std::isnan(burnt.rows[2].mean));
}

// VA, VPe and VE all 0.0000 (observations on a tiny scale): VP is 0 and the
// ratios 0/0. Their figures must be NA with the cause, not statistics of
// NaN draws (a median and an HPD end came out before).
TEST(DrawSet, RatiosOfThreeZeroVariancesAreNaWithTheCause) {
  ResultsTable f = Chain(30);
  for (std::size_t j : {0u, 1u, 2u, 3u}) f.columns[j][12] = 0.0;
  const SummaryReport report = SummariseDraws(SelectDraws({f}, {}));
  for (const auto& row : report.rows) {
    const bool ratio = row.name == "h2" || row.name == "rep" || row.name == "c2";
    for (double v : {row.mean, row.median, row.hpdUpper, row.rhat}) EXPECT_EQ(std::isnan(v), ratio) << row.name;
  }
  bool named = false;
  for (const auto& note : report.notes)
    named |= note.rfind("h2: 1 kept draw(s) have VA, VPe and VE all 0.0000", 0) == 0 &&
             note.find("chain.txt, line 14") != std::string::npos;
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace summary

namespace summary {
namespace {

// A run with two traits: every variance and covariance, VP, h2, rep and c2
// of each trait and the three correlations, then the fixed part, each with
// its meaning and the range its plots are cut to.
TEST(DrawSet, SeveralTraitsGiveEachTraitsRatiosAndTheCorrelations) {
  const std::string text =
      "    ITER        VE_1      CE_1_2        VE_2        VA_1      CA_1_2        VA_2       VPe_1     CPe_1_2"
      "       VPe_2      MEAN_1      MEAN_2\n"
      "       1      1.0000      0.5000      4.0000      2.0000     -1.0000      2.0000      1.0000      0.0000"
      "      2.0000     10.0000     20.0000\n"
      "       2      1.0000      0.0000      1.0000      0.0000      0.0000      1.0000      0.0000      0.0000"
      "      0.0000     11.0000     21.0000\n";
  const DrawSet set = SelectDraws({ParseResultsText(text, "Results.txt")}, {});
  std::vector<std::string> names;
  for (const ParameterDraws& p : set.parameters) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"VE_1",   "CE_1_2", "VE_2",  "VA_1",    "CA_1_2", "VA_2",
                                             "VPe_1",  "CPe_1_2", "VPe_2", "VP_1",    "h2_1",   "rep_1",
                                             "c2_1",   "VP_2",   "h2_2",  "rep_2",   "c2_2",   "rE_1_2",
                                             "rA_1_2", "rPe_1_2", "MEAN_1", "MEAN_2"}));
  const auto find = [&](const std::string& name) -> const ParameterDraws& {
    return *std::find_if(set.parameters.begin(), set.parameters.end(), [&](const auto& p) { return p.name == name; });
  };
  EXPECT_EQ(find("h2_1").chains[0][0], 2.0 / 4.0);
  EXPECT_EQ(find("rep_2").chains[0][0], 4.0 / 8.0);
  EXPECT_EQ(find("rE_1_2").chains[0][0], 0.5 / 2.0);
  EXPECT_EQ(find("rA_1_2").chains[0][0], -0.5);
  EXPECT_EQ(find("rPe_1_2").chains[0][0], 0.0);
  EXPECT_EQ(find("rA_1_2").lowerBound, -1.0);
  EXPECT_EQ(find("h2_2").upperBound, 1.0);
  EXPECT_EQ(find("VA_2").lowerBound, 0.0);
  EXPECT_TRUE(std::isinf(find("CA_1_2").lowerBound));
  EXPECT_EQ(find("CA_1_2").meaning, "additive genetic covariance of traits 1 and 2");
  EXPECT_EQ(find("rPe_1_2").meaning, "permanent environmental correlation of traits 1 and 2");
  EXPECT_EQ(find("MEAN_2").meaning, "overall mean, trait 2");
  EXPECT_TRUE(find("CE_1_2").plotted);
  // Sample 2: VA_1 is 0 and VPe_1 too, so rA and rPe are 0/0: NA with the cause.
  EXPECT_NE(find("rA_1_2").unreadableNote.find("VA_1 or VA_2 0.0000"), std::string::npos)
      << find("rA_1_2").unreadableNote;
  EXPECT_TRUE(find("h2_2").unreadableNote.empty());
}

}  // namespace
}  // namespace summary
