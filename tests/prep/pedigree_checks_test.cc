/*
 * Tests pedigree reading and animal numbering by writing a pedigree and a records table into a
 * temporary folder and running the whole preparation. Each test then checks the returned
 * PreparationResult (written, report, counts and phantoms) and the files written to out/. Animal
 * numbers are read back from animal_map.csv, so pedi.txt lines can be checked without fixing the
 * order of the ancestors. Faults are expected either in the report, with nothing written when they
 * stop the run, or as a thrown UserError when a column setting cannot apply.
 */
#include <gtest/gtest.h>

#include <map>

#include "pedigree_reader.h"
#include "io/user_error.h"
#include "prep_test_support.h"
#include "preparation.h"

namespace prep {
namespace {

// Writes both tables, runs the whole preparation and returns the result.
PreparationResult PrepareTables(const std::string& pedigree, const std::string& records, const PrepSettings& settings) {
  // The tables go to the paths the settings name, so the settings decide where PrepareInputs reads
  // them.
  WriteFile(settings.pedigreePath, pedigree);
  WriteFile(settings.dataPath, records);
  return PrepareInputs(settings);
}

PreparationResult PrepareTables(const TempDir& dir, const std::string& pedigree, const std::string& records) {
  return PrepareTables(pedigree, records, BasicSettings(dir));
}

// Records in the order C3, C1, C2, C3. So the three recorded animals are numbered C3=1, C1=2,
// C2=3.
const char* kFourRecords = "animal,herd,age,y\nC3,1,3,10\nC1,1,4,11\nC2,2,5,12\nC3,2,6,13\n";

// animal_map.csv as number -> "id kind".
std::map<int, std::string> AnimalMap(const TempDir& dir) {
  std::map<int, std::string> map;
  auto lines = LinesOf(ReadFile(dir.file("out/animal_map.csv")));
  // k starts at 1 to skip the header line of animal_map.csv.
  for (std::size_t k = 1; k < lines.size(); ++k) {
    auto comma = lines[k].find(',');
    std::string rest = lines[k].substr(comma + 1);
    // The number field and the last field are cut off. Then the comma between identifier and kind
    // is replaced by a blank, so a line "1,C3,recorded,x" maps 1 to "C3 recorded".
    rest = rest.substr(0, rest.rfind(','));
    rest[rest.find(',')] = ' ';
    map[std::stoi(lines[k].substr(0, comma))] = rest;
  }
  return map;
}

TEST(Numbering, RecordedFirstInDataOrderThenAncestorsUnrelatedLeftOut) {
  TempDir dir;
  // Unsorted, with a parent (S9) only ever named as a parent, an ancestor
  // without records (D1), and two animals no record leads to (U1, U2).
  const std::string pedigree = "animal,sire,dam\nU1,S9,0\nC1,S9,D1\nC2,C3,D1\nU2,0,0\nC3,S9,GD\nD1,0,0\n";
  PreparationResult result = PrepareTables(dir, pedigree, kFourRecords);
  ASSERT_TRUE(result.written) << result.report;
  auto map = AnimalMap(dir);
  EXPECT_EQ(map[1], "C3 recorded");
  EXPECT_EQ(map[2], "C1 recorded");
  EXPECT_EQ(map[3], "C2 recorded");
  EXPECT_EQ(result.nanimdata, 3u);
  EXPECT_EQ(result.nped, 6u);  // + S9, GD, D1
  // The ancestors' numbers 4 to 6 are checked as a set, since the test does not fix their order.
  std::set<std::string> ancestors = {map[4], map[5], map[6]};
  EXPECT_EQ(ancestors, (std::set<std::string>{"S9 ancestor", "GD ancestor", "D1 ancestor"}));
  EXPECT_EQ(ReportCount(result.report, "unrelated to records (left out)"), 2) << result.report;

  // pedi.txt: every number once, in order, parents translated.
  auto ped = LinesOf(ReadFile(dir.file("out/pedi.txt")));
  ASSERT_EQ(ped.size(), 6u);
  std::map<std::string, int> number;
  for (auto& [n, text] : map) number[text.substr(0, text.find(' '))] = n;
  // pedi.txt is in number order, so index 2 is animal 3, C2, whose sire C3 and dam D1 must appear
  // as their numbers.
  EXPECT_EQ(ped[2], "3 " + std::to_string(number["C3"]) + " " + std::to_string(number["D1"]));
  EXPECT_EQ(ped[number["S9"] - 1], std::to_string(number["S9"]) + " 0 0");
}

TEST(Numbering, RecordAnimalMissingFromPedigreeBecomesAFounderWithWarning) {
  TempDir dir;
  PreparationResult result = PrepareTables(dir, "animal,sire,dam\nC1,S,D\nC3,S,D\n", kFourRecords);
  ASSERT_TRUE(result.written) << result.report;
  EXPECT_TRUE(Contains(result.report, "records.csv:4: animal C2 is not in the pedigree: added as a founder"))
      << result.report;
  EXPECT_EQ(LinesOf(ReadFile(dir.file("out/pedi.txt")))[2], "3 0 0");
}

struct FaultCase {
  const char* name;
  const char* pedigree;
  const char* message;  // expected in the report
  // When true the report must hold the message and neither result.written nor out/data.txt may
  // exist.
  bool stops;           // an error (nothing written) rather than a warning
};

TEST(PedigreeChecks, ReportEachFaultWithFileLineAndIdentifier) {
  const FaultCase cases[] = {
      {"cycle", "animal,sire,dam\nC1,C2,D\nC2,C3,D\nC3,C1,D\n", "is its own ancestor (offspring -> parent: ", true},
      {"own parent", "animal,sire,dam\nC1,C1,D\nC2,S,D\nC3,S,D\n",
       "pedigree.csv:2: animal C1 is its own ancestor (offspring -> parent: C1 -> C1)", true},
      {"conflicting duplicate", "animal,sire,dam\nC1,S,D\nC2,S,D\nC3,S,D\nC1,S2,D\n",
       "pedigree.csv:5: animal C1 listed again with different parents (sire S2, dam D; line 2 has sire S, dam D)",
       true},
      {"identical duplicate", "animal,sire,dam\nC1,S,D\nC2,S,D\nC3,S,D\nC1,S,D\n",
       "pedigree.csv:5: animal C1 listed again with the same parents (first at line 2), one kept", false},
      {"sire and dam", "animal,sire,dam\nC1,S,D\nC2,S,D\nC3,D,S\n",
       "pedigree.csv: animal S is a sire (line 2) and a dam (line 4)", true},
      {"short line", "animal,sire,dam\nC1,S,D\nC2,S\nC3,S,D\n", "pedigree.csv:3: expected 3 fields", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    PreparationResult result = PrepareTables(dir, c.pedigree, kFourRecords);
    EXPECT_TRUE(Contains(result.report, c.message)) << c.name << "\n" << result.report;
    EXPECT_EQ(result.written, !c.stops) << c.name;
    EXPECT_EQ(std::filesystem::exists(dir.file("out/data.txt")), !c.stops) << c.name;
  }
}

TEST(PedigreeChecks, LoopIsListedAnimalByAnimal) {
  TempDir dir;
  // C1's sire is C2, C2's is C3 and C3's is C1. Following offspring to parent from C3 gives C3 ->
  // C1 -> C2 -> C3.
  PreparationResult result = PrepareTables(dir, "animal,sire,dam\nC1,C2,D\nC2,C3,D\nC3,C1,D\n", kFourRecords);
  EXPECT_TRUE(Contains(result.report, "C3 -> C1 -> C2 -> C3")) << result.report;
}

TEST(PedigreeHeader, DetectedFromParentColumnNamesOrSetExplicitly) {
  EXPECT_TRUE(LooksLikePedigreeHeader("Sire", "dam"));
  // One parent name that looks like a header is enough, as "sire_id" with "x" shows.
  EXPECT_TRUE(LooksLikePedigreeHeader("sire_id", "x"));
  EXPECT_TRUE(LooksLikePedigreeHeader("father", "mother"));
  EXPECT_FALSE(LooksLikePedigreeHeader("B123", "C77"));

  TempDir dir;
  // No header line, blank separated, trailing unknown parents left out.
  PrepSettings settings = BasicSettings(dir);
  // Without a header the columns are taken as animal, sire, dam. C2 lacks a dam, so one phantom is
  // made. C3 lacks both parents and is a founder, not a phantom.
  PreparationResult result = PrepareTables("C1 S D\nC2 S\nC3\n", kFourRecords, settings);
  ASSERT_TRUE(result.written) << result.report;
  EXPECT_TRUE(Contains(result.report, "header line no")) << result.report;
  EXPECT_EQ(result.phantoms, 1u);  // C2's unknown dam

  settings.pedigreeHeader = HeaderMode::kPresent;
  settings.pedigreeColumns = {"id", "father", "mother"};
  // With named columns the order in the file does not matter. The animals are C1 to C3, S and D,
  // so nped is 5 with no phantom.
  result = PrepareTables("mother,id,father\nD,C1,S\nD,C2,S\nD,C3,S\n", kFourRecords, settings);
  ASSERT_TRUE(result.written) << result.report;
  EXPECT_EQ(result.nped, 5u);
  EXPECT_EQ(result.phantoms, 0u);

  // A position past the last column, with or without a header line.
  settings.pedigreeColumns = {"1", "2", "4"};
  for (const char* pedigree : {"animal,sire,dam\nC1,S,D\nC2,S,D\nC3,S,D\n", "C1,S,D\nC2,S,D\nC3,S,D\n"}) {
    // The mode is reset each time because the earlier part left it as kPresent. Column 4 of 3 must
    // be refused whether the first line is a header or data.
    settings.pedigreeHeader = HeaderMode::kAutomatic;
    try {
      // A column setting that cannot apply is thrown as UserError out of PrepareInputs, not
      // returned in the report.
      PrepareTables(pedigree, kFourRecords, settings);
      ADD_FAILURE() << "column 4 of 3 accepted: " << pedigree;
    } catch (const UserError& error) {
      EXPECT_TRUE(Contains(error.what(), "pedigree.csv: dam column 4 is past the last column (3 columns)"))
          << error.what();
    }
  }
}

TEST(ProgramMinimums, FewerThanThreeRecordsOrAnimalsStopWithAnError) {
  TempDir dir;
  // Only C1 and C2 have records, so nanimdata is 2. C2 is not in the pedigree and is added as a
  // founder, and the run still stops before writing.
  PreparationResult result =
      PrepareTables(dir, "animal,sire,dam\nC1,0,0\n", "animal,herd,age,y\nC1,1,3,10\nC2,1,4,11\nC1,1,5,12\n");
  EXPECT_FALSE(result.written);
  EXPECT_TRUE(Contains(result.report, "only 2 animals with records (nanimdata): the program needs at least 3"))
      << result.report;
}

}  // namespace
}  // namespace prep
