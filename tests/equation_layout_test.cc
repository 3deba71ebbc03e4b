// Where every effect sits in the equations, from the dialogue answers to the
// counts and positions.
#include "model/equation_layout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"

namespace {

struct LayoutCase {
  std::int32_t nfix;
  std::vector<double> nlev;
  std::int32_t ncov, nped, nanimdata;
  std::int32_t nfixcol, neq, nrep, nlabel;
};

// The settings as the dialogue makes them, so that the level columns are
// counted the way a run counts them.
RunSettings Answered(const LayoutCase& c) {
  std::string answers = "10\n" + std::to_string(c.nped) + "\n" + std::to_string(c.nanimdata) + "\n" +
                        std::to_string(c.nfix) + "\n";
  for (double levels : c.nlev) answers += std::to_string(levels) + "\n";
  answers += std::to_string(c.ncov) + "\n2\n2\n";
  std::istringstream console(answers);
  std::ostringstream prompts;
  FreeInput in = MakeFreeInput(console, "console");
  return RunDialogue(in, prompts);
}

TEST(EquationLayout, CountsFromTheAnswers) {
  const LayoutCase cases[] = {
      {0, {}, 0, 5, 3, 1, 9, 1, 0},
      {1, {3}, 1, 4, 2, 4, 10, 5, 4},
      {2, {3, 2}, 1, 6, 4, 5, 15, 7, 6},
      {2, {3, 12}, 2, 50, 40, 16, 106, 18, 17},
      {1, {1}, 0, 3, 3, 1, 7, 2, 1},  // a one-level effect has no column but one report entry
      {0, {}, 3, 0, 0, 4, 4, 4, 3},
  };
  for (const LayoutCase& c : cases) {
    const RunSettings s = Answered(c);
    const DerivedCounts d = DeriveCounts(s);
    const EquationLayout l = MakeEquationLayout(s, d);
    SCOPED_TRACE("nfix " + std::to_string(c.nfix) + " ncov " + std::to_string(c.ncov) + " nped " +
                 std::to_string(c.nped));
    EXPECT_EQ(l.nfixcol, c.nfixcol);
    EXPECT_EQ(l.neq, c.neq);
    EXPECT_EQ(l.nrep, c.nrep);
    EXPECT_EQ(l.nlabel, c.nlabel);
    EXPECT_EQ(d.nfixcol, c.nfixcol);
    EXPECT_EQ(d.neq, c.neq);
  }
}

TEST(EquationLayout, PositionsOfEveryKindOfEffect) {
  // Effects with 3 and 4 levels, 2 covariates, 5 pedigree animals, 3 with data.
  const RunSettings s = Answered({2, {3, 4}, 2, 5, 3, 0, 0, 0, 0});
  const EquationLayout l = MakeEquationLayout(s, DeriveCounts(s));
  EXPECT_EQ(MeanPosition(), 1);
  EXPECT_EQ(LevelPosition(l, 1, 1), 2);
  EXPECT_EQ(LevelPosition(l, 1, 2), 3);
  EXPECT_EQ(LevelPosition(l, 2, 1), 4);
  EXPECT_EQ(LevelPosition(l, 2, 3), 6);
  EXPECT_EQ(l.levelColumns[1], 2);
  EXPECT_EQ(l.levelColumns[2], 3);
  EXPECT_EQ(CovariatePosition(l, 1), 7);
  EXPECT_EQ(CovariatePosition(l, 2), 8);
  EXPECT_EQ(l.nfixcol, 8);
  EXPECT_EQ(AdditivePosition(l, 1), 9);
  EXPECT_EQ(AdditivePosition(l, 5), 13);
  EXPECT_EQ(PermanentPosition(l, 1), 14);
  EXPECT_EQ(PermanentPosition(l, 3), 16);
  EXPECT_EQ(l.neq, 16);
}

TEST(EquationLayout, ARandomEffectHasAColumnForEveryLevel) {
  // Effects with 3, 4 and 2 levels, the second random; 1 covariate, 5 pedigree
  // animals, 3 with data.
  RunSettings s = Answered({3, {3, 4, 2}, 1, 5, 3, 0, 0, 0, 0});
  s.effectKinds = {EffectKind::kFixed, EffectKind::kRandom};  // effect 3 beyond the list: fixed
  const DerivedCounts d = DeriveCounts(s);
  const EquationLayout l = MakeEquationLayout(s, d);
  EXPECT_EQ(l.levelColumns, (std::vector<std::int32_t>{0, 2, 4, 1}));
  EXPECT_EQ(l.firstColumn, (std::vector<std::int32_t>{0, 2, 4, 8}));
  EXPECT_EQ(l.kind[2], EffectKind::kRandom);
  EXPECT_EQ(l.kind[3], EffectKind::kFixed);
  EXPECT_EQ(l.randomEffects, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(CovariatePosition(l, 1), 9);
  EXPECT_EQ(l.nfixcol, 9);
  EXPECT_EQ(l.neq, 9 + 5 + 3);
  // Every effect still reports all of its levels: 1 + 3 + 4 + 2 + 1.
  EXPECT_EQ(l.nrep, 11);
  EXPECT_EQ(l.nlabel, 10);
  EXPECT_EQ(AdditivePosition(l, 1), 10);
}

}  // namespace
