#include "backmap.h"

#include <gtest/gtest.h>

#include "prep_error.h"
#include "prep_test_support.h"

namespace prep {
namespace {

using prep_test::contains;

const char* kMap =
    "number,id,kind,records\n"
    "1,COW-1,recorded,2\n"
    "2,\"Smith, Daisy\",recorded,1\n"
    "3,BULL-7,ancestor,0\n"
    "4,phantom_dam_of_COW-1,phantom,0\n";

const char* kSolutions =
    "position kind effect level animal mean sd reliability\n"
    "1 mean 0 0 0 25.1 0.3 NA\n"
    "2 level 1 1 0 -1.2 0.4 NA\n"
    "3 covariate 1 0 0 0.02 0.001 NA\n"
    "4 additive 0 0 1 0.5 0.9 0.31\n"
    "5 additive 0 0 2 1.75 0.8 0.42\n"
    "6 additive 0 0 3 -0.25 1.1 0.12\n"
    "7 additive 0 0 4 0.1 1.2 0.01\n"
    "8 permanent 0 0 1 0.33 0.5 NA\n"
    "9 permanent 0 0 2 -0.2 0.6 NA\n";

BackmapSettings files_in(const prep_test::TempDir& dir) {
  BackmapSettings settings;
  settings.solutions_path = dir.file("Solutions.txt");
  settings.animal_map_path = dir.file("animal_map.csv");
  settings.out_path = dir.file("ebv/breeding_values.csv");
  return settings;
}

TEST(Backmap, WritesRealAnimalsBestFirstUnderTheirOwnIdentifiers) {
  prep_test::TempDir dir;
  prep_test::write_file(dir.file("animal_map.csv"), kMap);
  prep_test::write_file(dir.file("Solutions.txt"), kSolutions);
  BackmapResult result = backmap_breeding_values(files_in(dir));
  EXPECT_EQ(result.animals_written, 3u);
  EXPECT_EQ(result.phantoms_left_out, 1u);
  EXPECT_EQ(prep_test::read_file(dir.file("ebv/breeding_values.csv")),
            "id,number,ebv,sd,reliability,pe,pe_sd\n"
            "\"Smith, Daisy\",2,1.75,0.8,0.42,-0.2,0.6\n"
            "COW-1,1,0.5,0.9,0.31,0.33,0.5\n"
            "BULL-7,3,-0.25,1.1,0.12,,\n");

  BackmapSettings recorded = files_in(dir);
  recorded.recorded_only = true;
  EXPECT_EQ(backmap_breeding_values(recorded).animals_written, 2u);
}

TEST(Backmap, FilesFromDifferentPreparationsAreRefusedAndNothingIsWritten) {
  struct Case {
    std::string solutions;
    const char* message;
  };
  const std::string header = "position kind effect level animal mean sd reliability\n";
  const Case cases[] = {
      {std::string(kSolutions) + "10 additive 0 0 5 0.1 1 0.1\n",
       "Solutions.txt line 11: animal 5 is not in"},
      {header + "1 additive 0 0 1 0.5 0.9 0.31\n2 additive 0 0 2 1 1 1\n4 additive 0 0 4 0 1 0\n",
       "no additive row for animal 3 (BULL-7"},
      {header + "1 additive 0 0 1 0.5 0.9\n", "Solutions.txt line 2: expected 8 fields, found 7"},
      {"position kind animal mean sd\n", "header has no column \"reliability\""},
  };
  for (const auto& c : cases) {
    prep_test::TempDir dir;
    prep_test::write_file(dir.file("animal_map.csv"), kMap);
    prep_test::write_file(dir.file("Solutions.txt"), c.solutions);
    try {
      backmap_breeding_values(files_in(dir));
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const PrepError& error) {
      EXPECT_TRUE(contains(error.what(), c.message)) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("ebv/breeding_values.csv")));
  }
}

}  // namespace
}  // namespace prep
