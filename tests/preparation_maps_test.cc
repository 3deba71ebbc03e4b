/*
 * Tests the reader of prep's animal map, a CSV with a header whose rows carry a number, an
 * identifier and a kind. ReadAnimalMap returns the animals ordered by number whatever the row
 * order, skips blank lines and keeps CSV-quoted identifiers intact. ReadAnimalIds returns the
 * identifiers in the same order. A map with a gap, a duplicate, a bad kind or a bad number raises
 * UserError, whose message is the path, then ":line:" where one applies, then the problem.
 */
#include "formats/preparation_maps.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/csv_fields.h"
#include "io/user_error.h"
#include "tests/temp_dir.h"
#include "tests/test_support.h"

using namespace testing_support;

namespace {

TEST(AnimalMap, ReadsEveryAnimalWithItsKindAndAnIdentifierAsWritten) {
  TempDir dir("animal_map");
  std::string map = "number,id,kind,records\n";
  // An identifier with a comma, a quote and a line break survives the map.
  const std::string odd = "Smith, \"Daisy\"\nII";
  map += "2,";
  AppendCsvField(map, odd);
  // Number 2 is written before number 1, and a blank line and an empty identifier follow. The
  // extra "records" column is ignored.
  map += ",ancestor,0\n1,COW-1,recorded,3\n\n3,,phantom,0\n";
  WriteFile(dir.file("animal_map.csv"), map);
  const std::vector<MappedAnimal> animals = ReadAnimalMap(dir.file("animal_map.csv"));
  // Results are indexed by number minus one, so animals[0] is number 1 though it was the second
  // row.
  ASSERT_EQ(animals.size(), 3u);
  EXPECT_EQ(animals[0].id, "COW-1");
  EXPECT_EQ(animals[0].kind, MappedAnimalKind::kRecorded);
  EXPECT_EQ(animals[1].id, odd);
  EXPECT_EQ(animals[1].kind, MappedAnimalKind::kAncestor);
  EXPECT_EQ(animals[2].kind, MappedAnimalKind::kPhantom);
  EXPECT_EQ(ReadAnimalIds(dir.file("animal_map.csv")), (std::vector<std::string>{"COW-1", odd, ""}));
}

TEST(AnimalMap, AMapThatCannotHoldEveryAnimalIsRefusedNamingTheLine) {
  struct Case {
    const char* rows;
    const char* message;  // after the file's path
  };
  const Case cases[] = {
      {"1,A,recorded\n3,C,recorded\n", ": animal number 2 is missing"},
      {"1,A,recorded\n1,B,ancestor\n", ":3: animal number 1 listed twice"},
      {"1,A,bull\n", ":2: kind must be recorded, ancestor or phantom, found \"bull\""},
      {"0,A,recorded\n", ":2: field number: expected a whole number >= 1, found \"0\""},
      {"x,A,recorded\n", ":2: field number: expected a whole number >= 1, found \"x\""},
      {"1,A\n", ":2: expected a field \"kind\", the line has 2 fields"},
      // A damaged number would have the whole table held for it.
      {"1,A,recorded\n2000000000,B,recorded\n", ": animal number 2 is missing"},
      {"1,A,recorded\n99999999999,B,recorded\n",
       ":3: field number: expected a whole number from 1 to 2147483647, found \"99999999999\""},
  };
  for (const Case& c : cases) {
    TempDir dir("animal_map");
    const std::string path = dir.file("animal_map.csv");
    WriteFile(path, std::string("number,id,kind\n") + c.rows);
    // Only UserError is caught, so any other exception ends the test; a map read without throwing
    // is recorded as a failure.
    try {
      ReadAnimalMap(path);
      ADD_FAILURE() << "accepted: " << c.rows;
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), path + c.message);
    }
  }
}

}  // namespace
