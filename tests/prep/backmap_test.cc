#include "backmap.h"

#include <gtest/gtest.h>

#include "formats/preparation_fingerprint.h"
#include "io/file_digest.h"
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
  settings.check_fingerprint = false;  // these files come from no preparation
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
       "Solutions.txt:11: animal 5 is not in"},
      {header + "1 additive 0 0 1 0.5 0.9 0.31\n2 additive 0 0 2 1 1 1\n4 additive 0 0 4 0 1 0\n",
       "no additive row for animal 3 (BULL-7"},
      {header + "1 additive 0 0 1 0.5 0.9\n", "Solutions.txt:2: expected 8 fields, found 7"},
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

// The issue this guards against: a new preparation of the same animals in
// another order gives a map of the same size, and the solutions of the old
// run would be put under the wrong identifiers.
TEST(Backmap, SolutionsOfAnotherPreparationAreRefusedNamingBothFingerprints) {
  prep_test::TempDir dir;
  const std::string model = std::string(PREP_EXAMPLE) + "/model.txt --out " + dir.file("run");
  ASSERT_EQ(prep_test::run_prep(model, dir), 0);
  // The run record of a run on these inputs, and solutions for every animal.
  const std::string data = prep_test::read_file(dir.file("run/data.txt"));
  const std::string pedigree = prep_test::read_file(dir.file("run/pedi.txt"));
  auto record = [&](const std::string& status) {
    return "{\"status\": \"" + status + "\", \"inputs\": {\"data.txt\": {\"sha256\": \"" + Sha256Hex(data) +
           "\"}, \"pedi.txt\": {\"sha256\": \"" + Sha256Hex(pedigree) + "\"}}}\n";
  };
  std::string solutions = "position kind effect level animal mean sd reliability\n";
  const std::size_t nped = prep_test::lines_of(pedigree).size();
  for (std::size_t a = 1; a <= nped; ++a)
    solutions += std::to_string(a) + " additive 0 0 " + std::to_string(a) + " 0." + std::to_string(a) + " 1 0.5\n";
  prep_test::write_file(dir.file("run/Solutions.txt"), solutions);
  const std::string backmap = "backmap --dir " + dir.file("run");
  const std::string stderr_path = dir.file("stderr.txt");

  struct Case {
    const char* what;
    std::string run_json;  // empty: no run.json
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"the run of this preparation", record("finished"), 0, ""},
      {"no record", "", 2, "no run.json beside " + dir.file("run") + "/Solutions.txt: cannot tell"},
      {"a killed run", record("running"), 2, "is \"running\", not finished; give --skip-fingerprint-check"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.file("run/run.json"));
    if (!c.run_json.empty()) prep_test::write_file(dir.file("run/run.json"), c.run_json);
    EXPECT_EQ(prep_test::run_prep(backmap, dir), c.status) << c.what;
    EXPECT_TRUE(contains(prep_test::read_file(stderr_path), c.message)) << prep_test::read_file(stderr_path);
  }
  EXPECT_EQ(prep_test::run_prep(backmap + " --skip-fingerprint-check", dir), 0);

  // Prepared again from the same records in another order: same counts,
  // other numbers. The old solutions no longer belong.
  prep_test::write_file(dir.file("run/run.json"), record("finished"));
  auto lines = prep_test::lines_of(prep_test::read_file(std::string(PREP_EXAMPLE) + "/records.csv"));
  std::string reversed = lines.front() + "\n";
  for (std::size_t k = lines.size() - 1; k >= 1; --k) reversed += lines[k] + "\n";
  prep_test::write_file(dir.file("records.csv"), reversed);
  ASSERT_EQ(prep_test::run_prep(model + " --data " + dir.file("records.csv"), dir), 0);
  ASSERT_EQ(prep_test::lines_of(prep_test::read_file(dir.file("run/pedi.txt"))).size(), nped);
  std::filesystem::remove(dir.file("run/breeding_values.csv"));
  EXPECT_EQ(prep_test::run_prep(backmap, dir), 2);
  const std::string refused = prep_test::read_file(stderr_path);
  EXPECT_TRUE(contains(refused, "Solutions.txt does not belong to the current preparation: its run read inputs with "
                                "fingerprint " + FingerprintOfInputs(Sha256Hex(data), Sha256Hex(pedigree))))
      << refused;
  std::string now;
  PreparationFingerprint current;
  ASSERT_TRUE(ParseFingerprintFile(prep_test::read_file(dir.file("run/prep_fingerprint.txt")), &current, &now));
  EXPECT_NE(current.fingerprint, FingerprintOfInputs(Sha256Hex(data), Sha256Hex(pedigree)));
  EXPECT_TRUE(contains(refused, "wrote fingerprint " + current.fingerprint)) << refused;
  EXPECT_TRUE(contains(prep_test::read_file(dir.file("run/prep_report.txt")), "fingerprint " + current.fingerprint));
  EXPECT_FALSE(std::filesystem::exists(dir.file("run/breeding_values.csv")));
}

}  // namespace
}  // namespace prep
