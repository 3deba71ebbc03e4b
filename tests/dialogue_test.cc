// The console dialogue: prompts byte for byte, the branches of the two
// yes/no questions and their defaults.
#include "driver/dialogue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/user_error.h"

namespace {

// Holds the settings the dialogue returns together with everything it wrote, so prompts can be
// compared as text.
struct DialogueRun {
  RunSettings settings;
  std::string prompts;
};

// The answers act as the console. The name "console" prefixes error messages, followed by the
// answer's line number.
DialogueRun Ask(const std::string& answers) {
  std::istringstream console(answers);
  std::ostringstream out;
  FreeInput in = MakeFreeInput(console, "console");
  DialogueRun run;
  run.settings = RunDialogue(in, out);
  run.prompts = out.str();
  return run;
}

TEST(Dialogue, AllTwelvePromptsByteForByte) {
  // Answers in order: 79 data, 40 pedigree animals, 30 with data, 2 effects with 3 and 12 levels,
  // 1 covariate, yes and seed 123457, yes and chain 105, burn-in 37, lag 10. Prompts keep their
  // exact wording, spelling included.
  const DialogueRun run = Ask("79\n40\n30\n2\n3\n12\n1\n1\n123457\n1\n105\n37\n10\n");
  EXPECT_EQ(run.prompts,
            " Enter the total number of data\n"
            " Enter the total number of animals in the pedigree file\n"
            " Enter the total number of animals with data\n"
            " Enter the number of 'fixed' effects\n"
            " Enter the number of levels of 'fixed' effect            1\n"
            " Enter the number of levels of 'fixed' effect            2\n"
            " Enter the number of covariates (0,1,2,...)\n"
            " Would you like introduce the random seed? (1=Yes, 2=No)\n"
            " Enter a random seed\n"
            " Do you want to establish the MCMC features? Yes=1, No=2\n"
            " Enter chain lenght\n"
            " Enter burn-in\n"
            " Enter lag between samples\n");
  const RunSettings& s = run.settings;
  EXPECT_EQ(s.ndata, 79);
  EXPECT_EQ(s.nped, 40);
  EXPECT_EQ(s.nanimdata, 30);
  EXPECT_EQ(s.nfix, 2);
  EXPECT_EQ(s.nlev, (std::vector<double>{3.0, 12.0}));
  // (3-1)+(12-1)=13 level columns.
  EXPECT_EQ(s.nlevcol, 13);
  EXPECT_EQ(s.ncov, 1);
  EXPECT_EQ(s.seed, 123457.0);
  EXPECT_EQ(s.chain.chainLength, 105);
  EXPECT_EQ(s.chain.burnIn, 37);
  EXPECT_EQ(s.chain.lag, 10);
}

TEST(Dialogue, EffectNumberIsRightAlignedInTwelveColumns) {
  // Ten effects, each answered with 2 levels, then 0 covariates and 2 to both questions. Each
  // effect adds one column, giving 10.
  std::string answers = "5\n5\n5\n10\n";
  for (int i = 0; i < 10; ++i) answers += "2\n";
  answers += "0\n2\n2\n";
  const DialogueRun run = Ask(answers);
  EXPECT_NE(run.prompts.find(" Enter the number of levels of 'fixed' effect            9\n"), std::string::npos);
  EXPECT_NE(run.prompts.find(" Enter the number of levels of 'fixed' effect           10\n"), std::string::npos);
  EXPECT_EQ(run.settings.nlevcol, 10);
}

// Expected seed and chain settings, and whether the seed and lag prompts were written.
struct BranchCase {
  const char* name;
  const char* answers;  // from the seed question on, after 5 5 5 0 0
  double seed;
  ChainSettings chain;
  bool asksSeed;
  bool asksChain;
};

class DialogueBranch : public ::testing::TestWithParam<BranchCase> {};

TEST_P(DialogueBranch, SeedAndChainAnswers) {
  const BranchCase& c = GetParam();
  // The fixed prefix answers 5, 5, 5, no effects and no covariates.
  const DialogueRun run = Ask(std::string("5\n5\n5\n0\n0\n") + c.answers);
  EXPECT_EQ(run.settings.seed, c.seed);
  EXPECT_EQ(run.settings.chain.chainLength, c.chain.chainLength);
  EXPECT_EQ(run.settings.chain.burnIn, c.chain.burnIn);
  EXPECT_EQ(run.settings.chain.lag, c.chain.lag);
  EXPECT_EQ(run.prompts.find(kPromptSeed) != std::string::npos, c.asksSeed);
  EXPECT_EQ(run.prompts.find(kPromptLag) != std::string::npos, c.asksChain);
}

// Only the answer 1 asks for a seed: 2, 3 and 0 keep 96761279. Any chain answer but 1 keeps 60000,
// 10000 and 10 without asking. 2.5E5 reads as 250000.
INSTANTIATE_TEST_SUITE_P(
    Answers, DialogueBranch,
    ::testing::Values(
        BranchCase{"seed_given_chain_given", "1\n2.5E5\n1\n100\n25\n10\n", 250000.0, {100, 25, 10}, true, true},
        BranchCase{"seed_refused_with_2", "2\n2\n", 96761279.0, {60000, 10000, 10}, false, false},
        BranchCase{"seed_refused_with_3", "3\n2\n", 96761279.0, {60000, 10000, 10}, false, false},
        BranchCase{"seed_refused_with_0", "0\n2\n", 96761279.0, {60000, 10000, 10}, false, false},
        BranchCase{"chain_other_answer_takes_defaults", "2\n3\n", 96761279.0, {60000, 10000, 10}, false, false},
        BranchCase{"chain_negative_answer_takes_defaults", "2\n-1\n", 96761279.0, {60000, 10000, 10}, false, false},
        BranchCase{"non_whole_seed_kept", "1\n12345.5\n2\n", 12345.5, {60000, 10000, 10}, true, false}),
    [](const ::testing::TestParamInfo<BranchCase>& info) { return std::string(info.param.name); });

TEST(Dialogue, NoFixedEffectAsksNoLevelQuestion) {
  // With no effects the dialogue writes no text containing "levels".
  const DialogueRun run = Ask("5\n5\n5\n0\n0\n2\n2\n");
  EXPECT_EQ(run.prompts.find("levels"), std::string::npos);
  EXPECT_TRUE(run.settings.nlev.empty());
  EXPECT_EQ(run.settings.nlevcol, 0);
}

TEST(Dialogue, ALevelCountWithAFractionAddsItsTruncatedColumns) {
  // 2.7 is kept as answered (the run refuses it later, see CheckSettings);
  // the column count adds 1.7 truncated toward zero.
  const DialogueRun run = Ask("5\n5\n5\n1\n2.7\n0\n2\n2\n");
  EXPECT_EQ(run.settings.nlev, (std::vector<double>{2.7}));
  EXPECT_EQ(run.settings.nlevcol, 1);
}

TEST(Dialogue, EachAnswerTakesTheFirstValueOfItsOwnLine) {
  // Blank lines are passed over; the 7 after the 5 is discarded.
  const DialogueRun run = Ask("\n5 7\n\n  \n6, 9\n4 remark\n0\n0\n2\n2\n");
  EXPECT_EQ(run.settings.ndata, 5);
  EXPECT_EQ(run.settings.nped, 6);
  EXPECT_EQ(run.settings.nanimdata, 4);
}

TEST(Dialogue, AnUnreadableOrMissingAnswerStopsTheRun) {
  // 1.5 is refused as the pedigree count. An input that ends after three answers also stops the
  // run.
  EXPECT_THROW(Ask("5\n1.5\n"), UserError);
  EXPECT_THROW(Ask("5\n5\n5\n"), UserError);
  try {
    Ask("5\n5\n5\n1\nthree\n");
    FAIL();
  } catch (const UserError& e) {
    // The message names the source and line, quotes the prompt and shows the unreadable token.
    EXPECT_EQ(std::string(e.what()),
              "console:5: expected the answer to \"Enter the number of levels of 'fixed' effect            1\" "
              "(a number), found 'three'");
  }
}

}  // namespace
