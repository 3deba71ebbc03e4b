// Reading "data.txt": records in free format, the covariate means, the
// effect bound, and the records that must stop the run.
#include "model/data_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "io/user_error.h"
#include "tests/test_support.h"

namespace {

// The record layout follows from these counts. Each record reads the animal, one level per entry
// of nlev, ncov covariates, then the observation.
RunSettings Settings(std::int32_t ndata, std::int32_t nped, std::int32_t nanimdata, std::vector<double> nlev,
                     std::int32_t ncov) {
  return testing_support::MakeSettings(ndata, nped, nanimdata, std::move(nlev), ncov);
}

struct ReadResult {
  DataRecords records;
  std::string warnings;
};

// The records are sized from the settings before reading. "data.txt" is only the name used in
// messages, and warnings are collected instead of printed.
ReadResult Read(const RunSettings& s, const std::string& text) {
  std::istringstream in(text);
  std::ostringstream warnings;
  ReadResult r{CreateDataRecords(s), ""};
  ReadDataFile(in, "data.txt", s, DeriveCounts(s), r.records, warnings);
  r.warnings = warnings.str();
  return r;
}

// Returns "(no error)" when the read succeeds, so an expected message never matches by accident.
std::string ErrorOf(const RunSettings& s, const std::string& text) {
  try {
    Read(s, text);
  } catch (const UserError& e) {
    return e.what();
  }
  return "(no error)";
}

// The bound is the mean plus ten standard deviations, with the deviation computed over n − 1. Mean
// 11, squares about the mean 1 + 1 + 0 = 2, variance 2/2 = 1, so the bound is 11 + 10 = 21.
// Records are indexed from 1.
TEST(DataFile, ObservationsTenTwelveElevenGiveABoundOfExactly21) {
  const ReadResult r = Read(Settings(3, 3, 2, {}, 0), "1 10\n1 12\n2 11\n");
  EXPECT_EQ(r.records.effectBound, 21.0);
  EXPECT_EQ(r.records.observation[1], 10.0);
  EXPECT_EQ(r.records.observation[3], 11.0);
  EXPECT_EQ(r.records.animal[3], 2);
}

TEST(DataFile, ARecordOverSeveralLinesReadsAsOnOneLine) {
  const RunSettings s = Settings(2, 3, 3, {3, 2}, 2);
  const ReadResult oneLine = Read(s, "3 2 1 35.5 7 41.5\n1 3 2 30.0 8 40.0\n");
  // Blank lines, line breaks and commas all separate values, and "remark" after the observation is
  // skipped to the end of its line.
  const ReadResult split = Read(s, "3\n2\n\n1 35.5\n 7,\n41.5 remark\n1,3,2\n30.0,8,40.0\n");
  EXPECT_EQ(split.records.animal, oneLine.records.animal);
  EXPECT_EQ(split.records.levels, oneLine.records.levels);
  EXPECT_EQ(split.records.covariates, oneLine.records.covariates);
  EXPECT_EQ(split.records.observation, oneLine.records.observation);
  EXPECT_EQ(split.records.covariateMeans, oneLine.records.covariateMeans);
  EXPECT_EQ(split.records.effectBound, oneLine.records.effectBound);
  // Record 1: animal 3, levels 2 and 1, covariates 35.5 and 7, observation 41.5.
  EXPECT_EQ(oneLine.records.animal[1], 3);
  EXPECT_EQ(LevelOf(oneLine.records, 1, 1), 2);
  EXPECT_EQ(LevelOf(oneLine.records, 1, 2), 1);
  EXPECT_EQ(CovariateOf(oneLine.records, 1, 2), 7.0);
  EXPECT_EQ(CovariateOf(oneLine.records, 2, 1), 30.0);
}

TEST(DataFile, TextAfterTheObservationAndLinesAfterTheLastRecordAreIgnored) {
  // Only ndata = 3 records are read, so "not a record" and "4 4 4" are never parsed and cannot
  // raise an error.
  const ReadResult r = Read(Settings(3, 3, 2, {}, 0), "1 10 cow A-17, 55\n1 12 99\n2 11\nnot a record\n4 4 4\n");
  EXPECT_EQ(r.records.effectBound, 21.0);
}

TEST(DataFile, CovariateMeansDivideEachValueBeforeAddingIt) {
  // 1/3 + 2/3 + 4/3 and 7/3 differ in the last bit; the chain depends on
  // the first.
  const ReadResult r = Read(Settings(3, 3, 2, {}, 1), "1 1 10\n1 2 12\n2 4 11\n");
  // With one covariate and 3 records, each value is divided by 3 before being added, giving 1/3 +
  // 2/3 + 4/3 rather than 7/3.
  EXPECT_EQ(r.records.covariateMeans[1], 1.0 / 3.0 + 2.0 / 3.0 + 4.0 / 3.0);
  EXPECT_NE(r.records.covariateMeans[1], 7.0 / 3.0);
}

TEST(DataFile, EqualObservationsGiveTheirValueAsBoundNotNaN) {
  // Five times 10.1: the one-pass variance comes out slightly negative by
  // rounding; it is taken as 0.
  const ReadResult r = Read(Settings(5, 3, 3, {}, 0), "1 10.1\n2 10.1\n3 10.1\n1 10.1\n2 10.1\n");
  EXPECT_EQ(r.records.effectBound, 10.1);
  // The arguments are the sum, the sum of squares and the count. (2.9999999999999996 − 3 × 1²)/2
  // is below zero, so the variance is taken as 0 and the bound is the mean, 1.
  EXPECT_EQ(EffectBoundFromSums(3.0, 2.9999999999999996, 3), 1.0);
}

TEST(DataFile, BoundIsTheMeanPlusTenDeviationsWhateverItsSign) {
  // m = -100, s = 5 gives -50 (the run refuses it later, before the chain).
  EXPECT_EQ(EffectBoundFromSums(-300.0, 30050.0, 3), -50.0);
}

TEST(DataFile, AnimalNumbersWithAFractionAddressTheirWholePart) {
  const RunSettings s = Settings(3, 4, 3, {2}, 0);
  // The animal number is cut to its whole part, so 2.9 addresses animal 2, the same animal as the
  // second record.
  const ReadResult r = Read(s, "2.9 1 10\n2 2 12\n3.0 1 11\n");
  EXPECT_EQ(r.records.animal[1], 2);
  EXPECT_EQ(r.records.animal[2], 2);
  EXPECT_EQ(r.records.animal[3], 3);
  // nfixcol = 2: additive 2 + 2, permanent 2 + 4 + 2.
  const EquationLayout layout = MakeEquationLayout(s, DeriveCounts(s));
  EXPECT_EQ(AdditivePositionOf(layout, r.records, 1), 4);
  EXPECT_EQ(PermanentPositionOf(layout, r.records, 1), 8);
  EXPECT_EQ(r.warnings, "");
}

// nfixcol = 1, nped = 3: 1 + 2.9999999999999996 is 3.9999999999999996 (the
// additive effect of animal 2) but 4 + 2.9999999999999996 rounds to 7 (the
// permanent effect of animal 3).
TEST(DataFile, AnAnimalNumberThatWouldMeetTwoAnimalsIsRefused) {
  // Here the fraction alone picks the animal, yet the additive and permanent columns would
  // disagree, so the read stops rather than truncating.
  EXPECT_EQ(ErrorOf(Settings(1, 3, 3, {}, 0), "2.9999999999999996 10\n"),
            "data.txt:1: record 1: the animal number 2.9999999999999996 lies so close to a whole number that it would "
            "give the record animal 2's additive genetic effect and animal 3's permanent environmental effect; write "
            "the animal number as a whole number");
}

TEST(DataFile, LevelsOutsideTheirRangeAreKeptAndWarnedOnce) {
  // Out-of-range levels 3, 0 and −4 are stored as read. Only the first produces a warning line,
  // which counts the other two.
  const ReadResult r = Read(Settings(4, 3, 2, {2}, 0), "1 1 10\n1 3 12\n2 0 11\n2 -4 13\n");
  EXPECT_EQ(LevelOf(r.records, 2, 1), 3);
  EXPECT_EQ(LevelOf(r.records, 3, 1), 0);
  EXPECT_EQ(LevelOf(r.records, 4, 1), -4);
  EXPECT_EQ(r.warnings,
            "warning: data.txt:2: record 2 has level 3 of fixed effect 1, outside 1 .. 2; such a level codes as 0 in "
            "every column of its effect (2 more levels out of range)\n");
}

struct DataErrorCase {
  const char* name;
  const char* text;
  const char* message;
};

// Makes gtest name a failing case by its name instead of printing the struct's bytes.
void PrintTo(const DataErrorCase& c, std::ostream* os) { *os << c.name; }

class DataFileError : public ::testing::TestWithParam<DataErrorCase> {};

// One fixed effect with 2 levels, one covariate, 3 records, 2 animals with data.
TEST_P(DataFileError, NamesFileLineRecordFieldAndValue) {
  // Every record here reads animal, level, covariate, observation, and three records are expected.
  EXPECT_EQ(ErrorOf(Settings(3, 4, 2, {2}, 1), GetParam().text), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DataFileError,
    ::testing::Values(
        DataErrorCase{
            "animal_zero", "1 1 5 10\n0 2 5 12\n",
            "data.txt:2: record 2: the animal number 0 is outside 1 .. 2 (animals with data are numbered from "
            "1 to the number of animals with data)"},
        DataErrorCase{"animal_with_whole_part_zero", "\n0.5 1 5 10\n",
                      "data.txt:2: record 1: the animal number 0.5 is outside 1 .. 2 (animals with data are numbered "
                      "from 1 to the number of animals with data)"},
        DataErrorCase{
            "animal_above_nanimdata", "1 1 5 10\n2 1 5 10\n3 2 5 12\n",
            "data.txt:3: record 3: the animal number 3 is outside 1 .. 2 (animals with data are numbered from "
            "1 to the number of animals with data)"},
        DataErrorCase{"negative_animal", "-1 1 5 10\n",
                      "data.txt:1: record 1: the animal number -1 is outside 1 .. 2 (animals with data are numbered "
                      "from 1 to the number of animals with data)"},
        DataErrorCase{"end_of_file_before_the_last_record", "1 1 5 10\n2 1 5 12\n",
                      "data.txt: expected the animal number of record 3 (a number), found the end of the file after "
                      "line 2"},
        DataErrorCase{"end_of_file_inside_a_record", "1 1 5 10\n2 1\n5\n",
                      "data.txt: expected the observation of record 2 (a number), found the end of the file after line "
                      "3"},
        DataErrorCase{"empty_file", "",
                      "data.txt: expected the animal number of record 1 (a number), found the end of "
                      "the file (it is empty)"},
        DataErrorCase{"letter_for_the_observation", "1 1 5 10\n2 2 5 abc\n",
                      "data.txt:2: expected the observation of record 2 (a number), found 'abc'"},
        DataErrorCase{"level_with_a_fraction", "1 1.5 5 10\n",
                      "data.txt:1: expected the level of fixed effect 1 of record 1 (a whole number), found '1.5'"},
        DataErrorCase{"letter_for_a_covariate", "1 1 x 10\n",
                      "data.txt:1: expected covariate 1 of record 1 (a number), found 'x'"},
        DataErrorCase{"empty_value_between_commas", "1,1,,10\n",
                      "data.txt:1: expected covariate 1 of record 1 (a number), found an empty value between two "
                      "commas"}),
    [](const ::testing::TestParamInfo<DataErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
