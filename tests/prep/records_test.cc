/*
 * Tests how the records table is read, by running the whole preparation (PrepareInputs) on tables
 * written into a fresh TempDir. Every table is paired with one fixed four-animal pedigree. Each
 * test checks the counts in the report (through ReportCount), the rows of out/data.txt and, where
 * it matters, dropped_records.csv or level_map.csv. Incomplete records are dropped and counted,
 * while faults in the table itself stop the preparation. Those faults show either as
 * result.written false with the message in the report, or as a thrown exception for header faults.
 */
#include <gtest/gtest.h>

#include "prep_test_support.h"
#include "preparation.h"
#include "record_reader.h"

namespace prep {
namespace {

// Every animal the records tables name is here, each with sire S and dam D, so the pedigree never
// stops a preparation.
const char* kPedigree = "animal,sire,dam\nA1,S,D\nA2,S,D\nA3,S,D\nA4,S,D\n";

// Uses BasicSettings unchanged; the outputs stay under dir/out for the test to read after the
// call.
PreparationResult PrepareTables(const TempDir& dir, const std::string& records) {
  PrepSettings settings = BasicSettings(dir);
  WriteFile(settings.pedigreePath, kPedigree);
  WriteFile(settings.dataPath, records);
  return PrepareInputs(settings);
}

TEST(Records, IncompleteRecordsAreDroppedAndCountedNeverWrittenAsZero) {
  TempDir dir;
  const std::string records =
      "animal,herd,age,y\n"
      "A1,H1,3,10.5\n"
      "A2,H1,4,NA\n"    // missing trait
      "A2,H2,,11\n"     // missing covariate
      "A3,H2,5,abc\n"   // trait not a number
      "A3,H1,5kg,12\n"  // covariate not a number
      "A4,.,6,13\n"     // missing class
      "A2,H2,7,14\n"
      "A3,H2,8,15\n";
  PreparationResult result = PrepareTables(dir, records);
  ASSERT_TRUE(result.written) << result.report;
  // Counts name the kind of fault: five faulty records plus three complete ones make the eight
  // read.
  EXPECT_EQ(ReportCount(result.report, "records read"), 8);
  EXPECT_EQ(ReportCount(result.report, "records kept (ndata)"), 3);
  EXPECT_EQ(ReportCount(result.report, "trait missing"), 1);
  EXPECT_EQ(ReportCount(result.report, "trait not a number"), 1);
  EXPECT_EQ(ReportCount(result.report, "covariate missing"), 1);
  EXPECT_EQ(ReportCount(result.report, "covariate not a number"), 1);
  EXPECT_EQ(ReportCount(result.report, "fixed-effect class missing"), 1);
  EXPECT_TRUE(Contains(result.report, "records.csv:5: animal A3, trait y is not a number (\"abc\"), record dropped"))
      << result.report;
  // A4's only record was dropped, so A4 has no records and no relative
  // with records: it is left out; A2 and A3 keep their complete records.
  EXPECT_EQ(ReadFile(dir.file("out/data.txt")), "1 1 3 10.5\n2 2 7 14\n3 2 8 15\n");
  // Only three animals keep a record, A4 having lost its only one.
  EXPECT_EQ(result.nanimdata, 3u);
  const std::string file = dir.file("records.csv");
  // Reasons that hold quotes are quoted in CSV style, with their inner quotes doubled.
  EXPECT_EQ(ReadFile(dir.file("out/dropped_records.csv")),
            "file,line,id,reason\n" + file + ",3,A2,trait y is missing\n" + file + ",4,A2,covariate age is missing\n" +
                file + ",5,A3,\"trait y is not a number (\"\"abc\"\")\"\n" + file +
                ",6,A3,\"covariate age is not a number (\"\"5kg\"\")\"\n" + file + ",7,A4,herd is missing\n");
}

// A cell far too long for a value is quoted by its start and its length;
// a long number with a decimal comma is read as it is with a point.
TEST(Records, LongValuesAreQuotedShortAndLongNumbersRead) {
  // The table uses semicolons between fields and commas as decimal marks, read with
  // decimalSeparator set to ','.
  TempDir dir;
  PrepSettings settings = BasicSettings(dir);
  settings.decimalSeparator = ',';
  WriteFile(settings.pedigreePath, kPedigree);
  // A trait value of 1 followed by seventy fives after the decimal comma, far more digits than a
  // double holds.
  const std::string digits = "1," + std::string(70, '5');
  WriteFile(settings.dataPath, "animal;herd;age;y\nA1;H1;1;" + digits + "\nA2;H2;2;" + std::string(5000, 'x') +
                                   "\nA2;H1;3;3\nA3;H1;3;3\nA1;H2;4;4\n");
  const PreparationResult result = PrepareInputs(settings);
  ASSERT_TRUE(result.written) << result.report;
  // The 5000-character cell is quoted by its start and its length, so the report stays short.
  EXPECT_TRUE(Contains(result.report, "records.csv:3: animal A2, trait y is not a number "
                                      "(\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (5000 characters)\"), record dropped"))
      << result.report;
  // The seventy-digit value comes out as the nearest double, written with 17 significant digits.
  EXPECT_EQ(LinesOf(ReadFile(dir.file("out/data.txt"))).front(), "1 1 1 1.5555555555555556");
}

TEST(Records, EveryDroppedRecordIsListedThoughTheReportShowsTheFirstTwenty) {
  TempDir dir;
  std::string records = "animal,herd,age,y\nA1,H1,1,1\nA2,H2,2,2\nA3,H1,3,3\n";
  for (int k = 0; k < 25; ++k) records += "A1,H1,1,NA\n";
  records += ",H1,1,1\n";
  PreparationResult result = PrepareTables(dir, records);
  ASSERT_TRUE(result.written) << result.report;
  EXPECT_EQ(ReportCount(result.report, "records dropped"), 26);
  // The report lists 20 dropped records and sums up the other 6.
  EXPECT_TRUE(Contains(result.report, "... and 6 more of this kind (dropped record)")) << result.report;
  const auto rows = LinesOf(ReadFile(dir.file("out/dropped_records.csv")));
  // The header plus all 26 dropped records, none left out as the report leaves them.
  ASSERT_EQ(rows.size(), 27u);
  // An empty identifier leaves the id field empty.
  EXPECT_EQ(rows.back(), dir.file("records.csv") + ",30,,no animal identifier");
}

// Herd codes 10, 9, 10 and 100 sort as numbers to 9, 10, 100, giving levels 2, 1, 2 and 3. Season
// codes sort by characters: 2019-autumn, then 2019-spring, then H023.
TEST(Records, LevelsAreNumberedInSortedOrderOfTheirCodes) {
  TempDir dir;
  PrepSettings settings = BasicSettings(dir);
  settings.fixedColumns = {"herd", "season"};
  WriteFile(settings.pedigreePath, kPedigree);
  WriteFile(settings.dataPath,
            "animal,herd,season,age,y\n"
            "A1,10,2019-spring,1,1\nA2,9,2019-autumn,2,2\nA3,10,H023,3,3\nA1,100,2019-spring,4,4\n");
  PreparationResult result = PrepareInputs(settings);
  ASSERT_TRUE(result.written) << result.report;
  // Numbers by value (9 < 10 < 100), text by characters.
  EXPECT_EQ(ReadFile(dir.file("out/data.txt")), "1 2 2 1 1\n2 1 1 2 2\n3 2 3 3 3\n1 3 2 4 4\n");
  const std::string map = ReadFile(dir.file("out/level_map.csv"));
  // Herd level 1 holds code 9, the smallest number.
  EXPECT_TRUE(Contains(map, "1,herd,1,9,ef1lev1,1\n")) << map;
  EXPECT_TRUE(Contains(map, "2,season,3,H023,ef2lev3,1\n")) << map;
}

// A fixed effect with one level only warns and still writes; a covariate with one value stops the
// preparation.
TEST(Records, SingleLevelWarnsAndConstantCovariateStops) {
  TempDir dir;
  PreparationResult single = PrepareTables(dir, "animal,herd,age,y\nA1,H1,1,1\nA2,H1,2,2\nA3,H1,3,3\n");
  EXPECT_TRUE(single.written);
  EXPECT_TRUE(Contains(single.report,
                       "warning: " + dir.file("records.csv") + ": fixed effect herd has a single level (\"H1\")"))
      << single.report;

  // Only the kept records count: the differing age is on a dropped record.
  PreparationResult constant = PrepareTables(dir, "animal,herd,age,y\nA1,H1,5,1\nA2,H2,5.0,2\nA3,H1,5,3\nA4,H2,6,NA\n");
  EXPECT_FALSE(constant.written);
  EXPECT_TRUE(Contains(constant.report, "covariate age is 5 in every kept record")) << constant.report;
}

// Each case is a table with one fault and a fragment of the message it must give. A case that sets
// no separator uses the decimal point.
TEST(Records, TableFaultsStopNamingTheFileLineAndAnimal) {
  struct Case {
    const char* records;
    const char* message;
    char decimalSeparator = '.';
  };
  const Case cases[] = {
      {"animal,herd,age,y\nA1,H1,1,1\nA2,H2,2\nA3,H1,3,3\nA1,H2,4,4\n",
       "records.csv:3: animal A2: 3 fields, the header has 4"},
      // An unquoted comma shifts every later value: never read as a record.
      {"animal,herd,age,y\nA1,H1,1,1\nA2,H02, 2019-autumn,2,1,234.5\nA3,H1,3,3\nA1,H2,4,4\n",
       "records.csv:3: animal A2: 6 fields, the header has 4 (a value holding the separator must be quoted"},
      // A line break inside a quoted cell (Alt+Enter), in a column the model does not use.
      {"animal,herd,age,y,note\nA1,H1,1,1,\"line one\nline two\"\nA2,H2,2,2,x\nA3,H1,3,3,\"a\nb\nc\"\nA1,H2,4,4,\n",
       "records.csv:2: a quoted cell starts on this line and continues over a line break (a line break inside a cell, "
       "as Alt+Enter in a spreadsheet makes); remove the line breaks inside cells before the export"},
      // Decimal commas read with a decimal point would keep only whole numbers.
      {"animal;herd;age;y\nA1;H1;1;28,4\nA2;H2;2;30\nA3;H1;3;29,5\nA1;H2;4;31\n",
       "records.csv:2: animal A1, trait y is \"28,4\": a number with a decimal comma? Set decimal_separator = ,"},
      // Thousands grouping, dropped, would take every value from 1000 on.
      {"animal,herd,age,y\nA1,H1,1,987.5\nA2,H2,2,\"8,234.5\"\nA3,H1,3,\"10,022.0\"\nA1,H2,4,3\n",
       "records.csv:3: animal A2, trait y is \"8,234.5\": looks like a number with thousands grouping, which is not "
       "read (every value from 1000 on would be dropped); remove the thousands grouping in the spreadsheet's export"},
      {"animal;herd;age;y\nA1;H1;1;987,5\nA2;H2;2;1.234,5\nA3;H1;3;3\nA1;H2;4;4\n",
       "records.csv:3: animal A2, trait y is \"1.234,5\": looks like a number with thousands grouping", ','},
      {"animal,herd,age,y\nA1,H1,1,1\nA2,H2,2,\"7,234\"\nA3,H1,3,3\nA1,H2,4,4\n",
       "records.csv:3: animal A2, trait y is \"7,234\": both readings are possible, a number with thousands grouping "
       "or one with a decimal comma; if it is grouped, remove the thousands grouping in the spreadsheet's export, if "
       "not, set decimal_separator = , to read it"},
      {"animal;herd;age;y\nA1;H1;1;1\nA2;H2;2;7.234\nA3;H1;3;3\nA1;H2;4;4\n",
       "trait y is \"7.234\": both readings are possible, a number with thousands grouping or one with a decimal "
       "point; if it is grouped, remove the thousands grouping in the spreadsheet's export, if not, set "
       "decimal_separator = . to read it",
       ','},
  };
  // A fresh folder per case, so no output of an earlier case is left in the way.
  for (const Case& c : cases) {
    TempDir dir;
    PrepSettings settings = BasicSettings(dir);
    settings.decimalSeparator = c.decimalSeparator;
    WriteFile(settings.pedigreePath, kPedigree);
    WriteFile(settings.dataPath, c.records);
    PreparationResult result = PrepareInputs(settings);
    EXPECT_FALSE(result.written) << c.message;
    EXPECT_TRUE(Contains(result.report, c.message)) << result.report;
  }

  // Header faults in the columns the model uses throw instead of returning a report.
  TempDir dir;

  PrepSettings settings = BasicSettings(dir);
  // The model asks for a column "milk" that the header lacks; the message lists the header's
  // columns.
  settings.traitColumns = {"milk"};
  WriteFile(settings.pedigreePath, kPedigree);
  WriteFile(settings.dataPath, "animal,herd,age,y\nA1,H1,1,1\n");
  try {
    PrepareInputs(settings);
    ADD_FAILURE() << "an unknown column must stop the preparation";
  } catch (const std::exception& error) {
    EXPECT_TRUE(
        Contains(error.what(), "no column \"milk\" for the trait in the header line (columns: animal, herd, age, y)"))
        << error.what();
  }

  // Two columns of one name: refused when the model uses the name, never
  // silently the first; among unused columns they do not matter.
  settings.traitColumns = {"y"};
  // Column y appears twice and the model uses it as the trait, so the preparation is refused
  // rather than reading either copy.
  WriteFile(settings.dataPath, "animal,herd,age,y,y\nA1,H1,1,1,2\nA2,H2,2,2,3\nA3,H1,3,3,4\nA1,H2,4,4,5\n");
  try {
    PrepareInputs(settings);
    ADD_FAILURE() << "a duplicated trait column must stop the preparation";
  } catch (const std::exception& error) {
    EXPECT_TRUE(Contains(error.what(),
                         "records.csv: the header line has two columns named \"y\" (columns 4 and 5), "
                         "used as the trait"))
        << error.what();
  }
  // Column note appears twice but the model never uses it, so the preparation goes on.
  WriteFile(settings.dataPath,
            "animal,herd,note,age,y,note\nA1,H1,a,1,1,b\nA2,H2,a,2,2,b\nA3,H1,a,3,3,b\nA1,H2,a,4,4,b\n");
  EXPECT_TRUE(PrepareInputs(settings).written);
}

// Columns are given by their 1-based position instead of their names, and no covariate is used, so
// data.txt rows are animal, herd level and trait.
TEST(Records, WindowsLineEndsSemicolonsAndColumnPositionsAreRead) {
  TempDir dir;
  PrepSettings settings = BasicSettings(dir);
  settings.animalColumn = "1";
  settings.fixedColumns = {"2"};
  settings.covariateColumns = {};
  settings.traitColumns = {"4"};
  WriteFile(settings.pedigreePath, kPedigree);
  settings.decimalSeparator = ',';
  // The table starts with a UTF-8 byte order mark and ends its lines with CR LF. The unused third
  // column holds a quoted value that contains the separator.
  WriteFile(settings.dataPath,
            "\xEF\xBB\xBFid;herd;note;kg\r\nA1;H1;\"a; b\";1,5\r\nA2;H2;x;-2\r\nA3;H1;y;3,25\r\n"
            "A3;H1;z;4.5\r\n");
  PreparationResult result = PrepareInputs(settings);
  ASSERT_TRUE(result.written) << result.report;
  // With decimal commas a point is no part of a number: 4.5 is dropped.
  EXPECT_EQ(ReportCount(result.report, "trait not a number"), 1) << result.report;
  // The 4.5 record is gone: with decimal commas, a point makes the value no number.
  EXPECT_EQ(ReadFile(dir.file("out/data.txt")), "1 1 1.5\n2 2 -2\n3 1 3.25\n");
}

}  // namespace
}  // namespace prep
