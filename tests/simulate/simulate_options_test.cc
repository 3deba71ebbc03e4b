// Command-line parsing of repgibbs-simulate: accepted spellings and the
// messages for values it cannot use.
#include "simulate_options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace simulate;

namespace {

// Adds the --out that every accepted command line needs; the vector is taken by value, so the
// caller's list is left as it was.
ParsedCommandLine Parse(std::vector<std::string> args) {
  args.insert(args.end(), {"--out", "somewhere"});
  return ParseSimulateOptions(args);
}

TEST(SimulateOptions, AcceptedSpellings) {
  // Mixes both spellings, --name value and --name=value, with a range, a comma list, a fraction
  // and a negative value.
  const SimulateOptions o =
      Parse({"--animals=1000000", "--records", "2..5", "--effects", "8,2", "--with-records", "2/3", "--chain",
             "60000,10000,10", "--answer-seed=7", "--va", "0.5", "--mean", "-3.25"})
          .options;
  EXPECT_EQ(o.animals, 1000000);
  EXPECT_EQ(o.records.min, 2);
  EXPECT_EQ(o.records.max, 5);
  EXPECT_EQ(o.effectLevels, (std::vector<int>{8, 2}));
  EXPECT_DOUBLE_EQ(o.withRecords, 2.0 / 3.0);
  EXPECT_FALSE(o.chain.useProgramDefaults);
  EXPECT_EQ(o.chain.length, 60000);
  EXPECT_EQ(o.chain.burnin, 10000);
  EXPECT_EQ(o.chain.lag, 10);
  ASSERT_TRUE(o.answerSeed.has_value());
  EXPECT_EQ(*o.answerSeed, 7);
  EXPECT_DOUBLE_EQ(o.va, 0.5);
  EXPECT_DOUBLE_EQ(o.mean, -3.25);

  // Herd-year-seasons and parities come first among the effects, in that order, even though
  // --effects was given before them.
  const SimulateOptions herdBook = Parse({"--effects", "4", "--parities", "6", "--herd-year-seasons=300"}).options;
  EXPECT_EQ(herdBook.effectLevels, (std::vector<int>{300, 6, 4}));
  EXPECT_EQ(herdBook.effectPatterns,
            (std::vector<LevelPattern>{LevelPattern::kHerdYearSeason, LevelPattern::kParity, LevelPattern::kUniform}));
  // An empty list means no fixed effects in either spelling.
  EXPECT_TRUE(Parse({"--effects", ""}).options.effectLevels.empty());
  EXPECT_TRUE(Parse({"--effects="}).options.effectLevels.empty());
  // A single number is accepted for --records, and its maximum equals that number.
  EXPECT_EQ(Parse({"--records", "3"}).options.records.max, 3);
  // --help parses without --out, so the help request is honoured before the required option is
  // checked.
  EXPECT_TRUE(ParseSimulateOptions(std::vector<std::string>{"--help"}).helpRequested);

  // The random effects are given as effect 2 and then effect 1, but they come back ordered by
  // effect number.
  const SimulateOptions random =
      Parse({"--effects", "5,3", "--random-effect", "2=0.75", "--random-effect=1=2"}).options;
  ASSERT_EQ(random.randomEffects.size(), 2u);
  EXPECT_EQ(random.randomEffects[0].effect, 1);
  EXPECT_EQ(random.randomEffects[0].variance, 2.0);
  EXPECT_EQ(random.randomEffects[1].effect, 2);
  EXPECT_EQ(random.randomEffects[1].variance, 0.75);
  EXPECT_EQ(RandomEffectVariance(random, 2), 0.75);
  // Effect 3 has no random variance, so the lookup returns an empty result.
  EXPECT_FALSE(RandomEffectVariance(random, 3));
}

struct RejectedCase {
  std::vector<std::string> args;
  std::string mustMention;
};

// Lets gtest show a failing case as its argument list.
void PrintTo(const RejectedCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << ' ';
}

class RejectedOptions : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedOptions, MessageNamesTheProblem) {
  // Only a UsageError counts as the expected refusal. Any other exception escapes and fails the
  // test, and a command line that is accepted reaches FAIL.
  try {
    Parse(GetParam().args);
    FAIL() << "accepted";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().mustMention), std::string::npos) << e.what();
  }
}

// The cases cover bounds, malformed values and conflicts. 2147483647 is refused as an
// --answer-seed while the output tests accept 2147483646. The 12x case requires the message to
// quote the bad value itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedOptions,
    ::testing::Values(RejectedCase{{"--records", "5..2"}, "--records"}, RejectedCase{{"--records", "0"}, "--records"},
                      RejectedCase{{"--effects", "3,0"}, "--effects"}, RejectedCase{{"--parities", "0"}, "--parities"},
                      RejectedCase{{"--effects", "3,,2"}, "--effects"},
                      RejectedCase{{"--chain", "100,100,1"}, "--chain"},
                      RejectedCase{{"--chain", "100,10,0"}, "--chain"}, RejectedCase{{"--chain", "100,10"}, "--chain"},
                      RejectedCase{{"--animals", "2"}, "--animals"}, RejectedCase{{"--animals", "12x"}, "12x"},
                      RejectedCase{{"--with-records", "1.5"}, "--with-records"},
                      RejectedCase{{"--with-records", "0"}, "--with-records"}, RejectedCase{{"--va", "-1"}, "--va"},
                      RejectedCase{{"--answer-seed", "0"}, "--answer-seed"},
                      RejectedCase{{"--answer-seed", "2147483647"}, "--answer-seed"},
                      RejectedCase{{"--pedigree-order", "random"}, "--pedigree-order"},
                      RejectedCase{{"--random-effect", "1"}, "--random-effect"},
                      RejectedCase{{"--random-effect", "0=1"}, "--random-effect"},
                      RejectedCase{{"--random-effect", "1=-1"}, "--random-effect"},
                      RejectedCase{{"--random-effect", "2=1"}, "effect 2 of 1 effects"},
                      RejectedCase{{"--random-effect", "1=1", "--random-effect", "1=2"}, "given twice"},
                      RejectedCase{{"--random-effect", "1=1", "--traits", "2"}, "one trait only"},
                      RejectedCase{{"--seed"}, "--seed"}, RejectedCase{{"--colour", "red"}, "--colour"},
                      // Too few animals for the generations or the records.
                      RejectedCase{{"--animals", "9", "--generations", "5"}, "generation"},
                      RejectedCase{{"--animals", "4", "--generations", "1", "--with-records", "0.5"}, "at least 3"},
                      // More levels than records: some level could not occur.
                      RejectedCase{{"--animals", "30", "--with-records", "0.5", "--records", "2..4", "--effects", "31"},
                                   "effect 1"}),
    [](const ::testing::TestParamInfo<RejectedCase>& info) {
      // Test names from the arguments, letters and digits only.
      std::string name;
      // Builds names such as records52_0 from --records 5..2; the index suffix keeps names unique
      // when two argument lists reduce to the same letters.
      for (const std::string& a : info.param.args)
        for (char c : a)
          if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      return name + "_" + std::to_string(info.index);
    });

TEST(SimulateOptions, OutputDirectoryIsRequired) {
  // Calls the parser directly, because Parse would add the missing --out.
  EXPECT_THROW(ParseSimulateOptions(std::vector<std::string>{"--animals", "10"}), UsageError);
}

}  // namespace
