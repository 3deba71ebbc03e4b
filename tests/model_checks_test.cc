// Checks made before the chain, so that every conditional distribution the
// sweep draws from is defined.
#include "model/model_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/user_error.h"
#include "model/equation_names.h"
#include "tests/test_support.h"

namespace {

// Returns the UserError's message, or "(no error)" when the check returns normally; any other
// exception passes through to the test.
std::string ErrorOf(const std::function<void()>& check) {
  try {
    check();
  } catch (const UserError& e) {
    return e.what();
  }
  return "(no error)";
}

// Any positive bound passes, however small. Zero and negative bounds are refused, and the message
// prints the value as given, e.g. "-50".
TEST(EffectBoundCheck, OnlyAPositiveBoundLetsTheChainRun) {
  EXPECT_NO_THROW(CheckEffectBound(1e-300));
  EXPECT_NO_THROW(CheckEffectBound(21.0));
  EXPECT_EQ(ErrorOf([] { CheckEffectBound(0.0); }),
            "data.txt: the bound on the sampled effects, the mean of the observations plus 10 standard deviations, is "
            "0, not positive, so no sampled value could be accepted; shift the observations so that their mean is "
            "positive (add a constant to every observation)");
  EXPECT_NE(ErrorOf([] { CheckEffectBound(-50.0); }).find("is -50, not positive"), std::string::npos);
}

// One effect with 3 levels (positions 2, 3), one covariate (4), 3 pedigree
// animals (5 .. 7), 2 with records (8, 9).
struct Model {
  // Set in the constructor, before the layout is derived from it.
  RunSettings settings;
  EquationLayout layout;
  // Indexed by equation position 1 .. 9, with index 0 unused. The mean is 1, levels 2 and 3, the
  // covariate 4, the animals 5 .. 7 and the animals with records 8 and 9.
  std::vector<double> dataDiagonal = std::vector<double>(10, 1.0);
  // Indexed by pedigree animal 1 .. 3, with index 0 unused. A value of 1 means every animal is
  // informed by the pedigree.
  std::vector<double> inverseDiagonal = std::vector<double>(4, 1.0);

  Model() {
    settings = testing_support::MakeSettings(0, 3, 2, {3.0}, 1);
    layout = MakeEquationLayout(settings, DeriveCounts(settings));
  }
  std::string Check() const {
    return ErrorOf([&] { CheckEquationDiagonals(settings, layout, dataDiagonal, inverseDiagonal); });
  }
};

// Position 7 is animal 3, one of the animals without records. Its pedigree entry of 1 still gives
// it information, so no error is raised.
TEST(DiagonalCheck, EveryEquationWithInformationPasses) {
  Model m;
  // An animal without records is informed by the pedigree alone.
  m.dataDiagonal[7] = 0.0;
  EXPECT_EQ(m.Check(), "(no error)");
}

// Position 3 is level 2. The message also names level 3, because the last level has no position of
// its own.
TEST(DiagonalCheck, NamesTheEffectWhoseEquationIsEmpty) {
  Model level;
  level.dataDiagonal[3] = 0.0;
  EXPECT_EQ(level.Check(),
            "fixed effect 1: no record has level 2 or the last level 3, so its equation has no information and the "
            "chain cannot run");
  // Position 4 is the only covariate.
  Model covariate;
  covariate.dataDiagonal[4] = 0.0;
  EXPECT_EQ(covariate.Check(),
            "covariate 1 has the same value in every record, so its equation has no information and the chain cannot "
            "run");
  // Animal 3 fails only when both its data diagonal (position 7) and its pedigree diagonal are 0.
  Model animal;
  animal.dataDiagonal[7] = 0.0;
  animal.inverseDiagonal[3] = 0.0;
  EXPECT_EQ(animal.Check(),
            "animal 3 has no records and appears nowhere in pedi.txt, so its equation has no information and the "
            "chain cannot run");
}

}  // namespace

namespace {

// Eleven positions appear: the mean, levels 1 and 2 of effect 1, level 1 of effect 2 (the last
// level of each effect has no position), two covariates, three animals and two permanent
// environmental effects.
TEST(EquationNames, EveryPositionIsNamedAsAUserKnowsIt) {
  // Two effects of 3 and 2 levels, two covariates, 3 pedigree animals, 2 with records.
  const RunSettings settings = testing_support::MakeSettings(0, 3, 2, {3.0, 2.0}, 2);
  const EquationLayout layout = MakeEquationLayout(settings, DeriveCounts(settings));
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= layout.neq; ++i) names.push_back(EquationName(layout, i));
  EXPECT_EQ(names, (std::vector<std::string>{
                       "the overall mean", "fixed effect 1 level 1", "fixed effect 1 level 2",
                       "fixed effect 2 level 1", "covariate 1", "covariate 2",
                       "the additive genetic effect of animal 1", "the additive genetic effect of animal 2",
                       "the additive genetic effect of animal 3", "the permanent environmental effect of animal 1",
                       "the permanent environmental effect of animal 2"}));
}

}  // namespace
