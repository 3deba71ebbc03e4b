/*
 * Exercises the back-mapping of Solutions.txt onto animal_map.csv. BackmapBreedingValues turns the
 * additive and permanent rows of each numbered animal into one CSV line under its identifier, best
 * breeding value first, and leaves phantoms out. When a chain has sibling files such as
 * Solutions.chain2.txt with matching Results files, the estimates are pooled over every sample of
 * every chain. Bad or foreign solutions are refused with a UserError before any output exists. The
 * last test drives the command line through RunPrep, where run.json and the preparation
 * fingerprint decide whether the solutions still belong to the current numbering.
 */
#include "backmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/preparation_fingerprint.h"
#include "formats/results_layout.h"
#include "io/file_digest.h"
#include "io/user_error.h"
#include "prep_test_support.h"

namespace prep {
namespace {

// Four numbered animals of three kinds: two recorded, one ancestor and one phantom. The quoted
// identifier holds a comma, so it must stay quoted in the output.
const char* kMap =
    "number,id,kind,records\n"
    "1,COW-1,recorded,2\n"
    "2,\"Smith, Daisy\",recorded,1\n"
    "3,BULL-7,ancestor,0\n"
    "4,phantom_dam_of_COW-1,phantom,0\n";

// One chain's solutions for a single trait. Additive rows cover animals 1 to 4, and permanent rows
// only the recorded animals 1 and 2; the mean, level and covariate rows carry animal 0.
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

// Points every path into the temporary directory, with the output one level down in ebv.
BackmapSettings FilesIn(const TempDir& dir) {
  BackmapSettings settings;
  settings.solutionsPath = dir.file("Solutions.txt");
  settings.animalMapPath = dir.file("animal_map.csv");
  settings.outPath = dir.file("ebv/breeding_values.csv");
  settings.checkFingerprint = false;  // these files come from no preparation
  return settings;
}

TEST(Backmap, WritesRealAnimalsBestFirstUnderTheirOwnIdentifiers) {
  TempDir dir;
  WriteFile(dir.file("animal_map.csv"), kMap);
  WriteFile(dir.file("Solutions.txt"), kSolutions);
  BackmapResult result = BackmapBreedingValues(FilesIn(dir));
  // Animals 1, 2 and 3 are written; animal 4 is the phantom.
  EXPECT_EQ(result.animalsWritten, 3u);
  EXPECT_EQ(result.phantomsLeftOut, 1u);
  // Rows fall in order of ebv: 1.75, then 0.5, then -0.25. BULL-7 has no permanent row, so its pe
  // and pe_sd stay empty.
  EXPECT_EQ(ReadFile(dir.file("ebv/breeding_values.csv")),
            "id,number,ebv,sd,reliability,pe,pe_sd\n"
            "\"Smith, Daisy\",2,1.75,0.8,0.42,-0.2,0.6\n"
            "COW-1,1,0.5,0.9,0.31,0.33,0.5\n"
            "BULL-7,3,-0.25,1.1,0.12,,\n");

  BackmapSettings recorded = FilesIn(dir);
  recorded.recordedOnly = true;
  EXPECT_EQ(BackmapBreedingValues(recorded).animalsWritten, 2u);
  // The figures of a file read alone go on as written.
  std::string edited = kSolutions;
  // The 12 replaced characters are exactly animal 1's mean, sd and reliability, now written as
  // other spellings of the same numbers.
  edited.replace(edited.find("0.5 0.9 0.31"), 12, "0.50 9e-1 0.310");
  WriteFile(dir.file("Solutions.txt"), edited);
  BackmapBreedingValues(FilesIn(dir));
  // The output keeps these spellings, so the values of a single file are copied as text, not
  // reformatted.
  EXPECT_TRUE(Contains(ReadFile(dir.file("ebv/breeding_values.csv")), "\nCOW-1,1,0.50,9e-1,0.310,0.33,0.5\n"));
}

// A results file of one sample per VA given, the other columns constant.
std::string ResultsWithVA(const std::vector<double>& va) {
  std::string text = HeaderLine({}) + "\n";
  for (std::size_t i = 0; i < va.size(); ++i) {
    char row[128];
    // Fixed-width rows: 8 characters for the sample number, then 12 per value with 4 decimals;
    // va[i] fills the fourth value column.
    std::snprintf(row, sizeof row, "%8zu%12.4f%12.4f%12.4f%12.4f%12.4f\n", i + 1, 1.0, 1.0, va[i], 1.0, 25.0);
    text += row;
  }
  return text;
}

// Two chains of 4 samples each, VA 2 throughout: animal 1 has 0.5 and 1.5
// with SD 0.5 in them, so over all 8 samples its mean is 1, its variance
// (3 * 0.25 + 3 * 0.25 + 4 * 0.25 + 4 * 0.25) / 7 = 0.5 and its reliability
// 1 - 0.5 / 2 = 0.75. Chain 2's file named alone is that chain alone.
TEST(Backmap, ChainsOfARunArePooledOverAllTheirSamples) {
  TempDir dir;
  WriteFile(dir.file("animal_map.csv"), kMap);
  std::string chain1 = kSolutions, chain2 = kSolutions;
  // The 29 replaced characters are animal 1's whole row: mean 0.5 in chain 1 and 1.5 in chain 2,
  // both with SD 0.5.
  chain1.replace(chain1.find("4 additive 0 0 1 0.5 0.9 0.31"), 29, "4 additive 0 0 1 0.5 0.5 0.875");
  chain2.replace(chain2.find("4 additive 0 0 1 0.5 0.9 0.31"), 29, "4 additive 0 0 1 1.5 0.5 0.875");
  WriteFile(dir.file("Solutions.txt"), chain1);
  WriteFile(dir.file("Solutions.chain2.txt"), chain2);
  WriteFile(dir.file("Results.txt"), ResultsWithVA({2, 2, 2, 2}));
  // Chain 2's VA varies from sample to sample, yet averages 2 as chain 1's does, and the expected
  // reliability 0.75 equals 1 - 0.5 / 2.
  WriteFile(dir.file("Results.chain2.txt"), ResultsWithVA({1.5, 2.5, 2, 2}));
  BackmapResult result = BackmapBreedingValues(FilesIn(dir));
  // Naming Solutions.txt brings in Solutions.chain2.txt from the same directory, in chain order.
  EXPECT_EQ(result.chainFiles, (std::vector<std::string>{dir.file("Solutions.txt"), dir.file("Solutions.chain2.txt")}));
  const std::string csv = ReadFile(dir.file("ebv/breeding_values.csv"));
  // pe_sd pools SD 0.5 twice with equal means: (3 * 0.25 + 3 * 0.25) / 7 = 0.2142857, whose square
  // root is 0.4629100499. The SD 0.7071067812 is the square root of 0.5.
  EXPECT_NE(csv.find("\nCOW-1,1,1,0.7071067812,0.75,0.33,0.4629100499\n"), std::string::npos) << csv;

  BackmapSettings alone = FilesIn(dir);
  alone.solutionsPath = dir.file("Solutions.chain2.txt");
  EXPECT_EQ(BackmapBreedingValues(alone).chainFiles.size(), 1u);
  // Read alone, chain 2's own mean 1.5, SD 0.5 and reliability 0.875 pass through unchanged.
  EXPECT_NE(ReadFile(dir.file("ebv/breeding_values.csv")).find("\nCOW-1,1,1.5,0.5,0.875,"), std::string::npos);

  // A chain without its results file cannot be pooled: it says which.
  std::remove(dir.file("Results.chain2.txt").c_str());
  // With Results.chain2.txt gone, the pooling is refused and the message names the missing file.
  try {
    BackmapBreedingValues(FilesIn(dir));
    ADD_FAILURE() << "pooled without the samples of chain 2";
  } catch (const UserError& e) {
    EXPECT_NE(std::string(e.what()).find("Results.chain2.txt: cannot open: the results file of"), std::string::npos)
        << e.what();
  }
}

// A run with two traits: each trait's estimates under its own columns, best
// breeding value of trait 1 first; chains pooled trait by trait, each
// reliability with its trait's VA (VA_1 2 and VA_2 4 in every sample:
// animal 1 has the pooled variance 0.5 in both traits, so 0.75 and 0.875).
TEST(Backmap, SeveralTraitsGiveEachTraitItsColumnsAndArePooledTraitByTrait) {
  // Two traits, each with mean, sd and reliability columns suffixed by its trait number. Animal 1
  // is set up so that a second chain with means of 1.5 repeats the pooling of the single-trait
  // test.
  const std::string solutions =
      "position kind effect level animal mean_1 sd_1 reliability_1 mean_2 sd_2 reliability_2\n"
      "1 mean 0 0 0 25.1 0.3 NA 3.2 0.1 NA\n"
      "2 additive 0 0 1 0.5 0.5 0.875 0.5 0.5 0.9375\n"
      "3 additive 0 0 2 1.75 0.8 0.42 -0.3 0.2 0.5\n"
      "4 additive 0 0 3 -0.25 1.1 0.12 0.7 0.9 0.1\n"
      "5 additive 0 0 4 0.1 1.2 0.01 0 1 0\n"
      "6 permanent 0 0 1 0.33 0.5 NA 0.1 0.5 NA\n"
      "7 permanent 0 0 2 -0.2 0.6 NA 0.2 0.6 NA\n";
  TempDir dir;
  WriteFile(dir.file("animal_map.csv"), kMap);
  WriteFile(dir.file("Solutions.txt"), solutions);
  BackmapBreedingValues(FilesIn(dir));
  // Rows are sorted by ebv_1 alone; trait 2's values ride along in the same row, and BULL-7's
  // empty pe columns appear once per trait.
  EXPECT_EQ(ReadFile(dir.file("ebv/breeding_values.csv")),
            "id,number,ebv_1,sd_1,reliability_1,pe_1,pe_sd_1,ebv_2,sd_2,reliability_2,pe_2,pe_sd_2\n"
            "\"Smith, Daisy\",2,1.75,0.8,0.42,-0.2,0.6,-0.3,0.2,0.5,0.2,0.6\n"
            "COW-1,1,0.5,0.5,0.875,0.33,0.5,0.5,0.5,0.9375,0.1,0.5\n"
            "BULL-7,3,-0.25,1.1,0.12,,,0.7,0.9,0.1,,\n");

  std::string chain2 = solutions;
  chain2.replace(chain2.find("2 additive 0 0 1 0.5 0.5 0.875 0.5 0.5 0.9375"), 45,
                 "2 additive 0 0 1 1.5 0.5 0.875 1.5 0.5 0.9375");
  WriteFile(dir.file("Solutions.chain2.txt"), chain2);
  // Builds a results file in the same fixed width: an 8-character ITER column, then each name
  // right-aligned in 12 characters.
  std::string results = "    ITER";
  for (const char* name : {"VE_1", "CE_1_2", "VE_2", "VA_1", "CA_1_2", "VA_2", "VPe_1", "CPe_1_2", "VPe_2"})
    results += std::string(12 - std::string(name).size(), ' ') + name;
  results += '\n';
  for (int i = 1; i <= 4; ++i) {
    char row[160];
    // Every sample has VA_1 2 and VA_2 4, so the pooled variance 0.5 gives reliabilities of 1 -
    // 0.5 / 2 = 0.75 and 1 - 0.5 / 4 = 0.875.
    std::snprintf(row, sizeof row, "%8d%12.4f%12.4f%12.4f%12.4f%12.4f%12.4f%12.4f%12.4f%12.4f\n", i, 1.0, 0.0, 1.0, 2.0,
                  0.5, 4.0, 1.0, 0.0, 1.0);
    results += row;
  }
  WriteFile(dir.file("Results.txt"), results);
  WriteFile(dir.file("Results.chain2.txt"), results);
  EXPECT_EQ(BackmapBreedingValues(FilesIn(dir)).chainFiles.size(), 2u);
  const std::string csv = ReadFile(dir.file("ebv/breeding_values.csv"));
  EXPECT_NE(csv.find("\nCOW-1,1,1,0.7071067812,0.75,0.33,0.4629100499,1,0.7071067812,0.875,0.1,0.4629100499\n"),
            std::string::npos)
      << csv;
}

TEST(Backmap, FilesFromDifferentPreparationsAreRefusedAndNothingIsWritten) {
  struct Case {
    std::string solutions;
    const char* message;
  };
  const std::string header = "position kind effect level animal mean sd reliability\n";
  // Each case breaks one rule against kMap: an animal beyond the map, a map animal with no
  // additive row, a short row, a wrong header, a repeated row, animal 0, and a field that is not a
  // number.
  const Case cases[] = {
      {std::string(kSolutions) + "10 additive 0 0 5 0.1 1 0.1\n", "Solutions.txt:11: animal 5 is not in"},
      {header + "1 additive 0 0 1 0.5 0.9 0.31\n2 additive 0 0 2 1 1 1\n4 additive 0 0 4 0 1 0\n",
       "no additive row for animal 3 (BULL-7"},
      {header + "1 additive 0 0 1 0.5 0.9\n", "Solutions.txt:2: expected 8 fields (as the header), found 7"},
      {"position kind animal mean sd\n", "Solutions.txt:1: expected the header \"position kind effect level animal"},
      {header + "1 additive 0 0 1 0.5 0.9 0.31\n2 additive 0 0 1 1 1 1\n",
       "Solutions.txt:3: second additive row for animal 1"},
      {header + "1 additive 0 0 0 0.5 0.9 0.31\n", "Solutions.txt:2: animal must be a whole number >= 1, found \"0\""},
      {header + "1 additive 0 0 1 0.5 x 0.31\n", "Solutions.txt:2: field sd: expected a number or NA, found 'x'"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir.file("animal_map.csv"), kMap);
    WriteFile(dir.file("Solutions.txt"), c.solutions);
    try {
      BackmapBreedingValues(FilesIn(dir));
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UserError& error) {
      EXPECT_TRUE(Contains(error.what(), c.message)) << error.what();
    }
    // A refused run leaves no breeding_values.csv, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ebv/breeding_values.csv")));
  }
}

// The issue this guards against: a new preparation of the same animals in
// another order gives a map of the same size, and the solutions of the old
// run would be put under the wrong identifiers.
TEST(Backmap, SolutionsOfAnotherPreparationAreRefusedNamingBothFingerprints) {
  TempDir dir;
  const std::string model = std::string(PREP_EXAMPLE) + "/model.txt --out " + dir.file("run");
  // Prepares the example model so that data.txt, pedi.txt, animal_map.csv and prep_fingerprint.txt
  // exist under run.
  ASSERT_EQ(RunPrep(model, dir), 0);
  // The run record of a run on these inputs, and solutions for every animal.
  const std::string data = ReadFile(dir.file("run/data.txt"));
  const std::string pedigree = ReadFile(dir.file("run/pedi.txt"));
  // Builds a run.json with the given status and the SHA-256 of the prepared data.txt and pedi.txt,
  // as a run on these inputs would record it.
  auto record = [&](const std::string& status) {
    return "{\"status\": \"" + status + "\", \"inputs\": {\"data.txt\": {\"sha256\": \"" + Sha256Hex(data) +
           "\"}, \"pedi.txt\": {\"sha256\": \"" + Sha256Hex(pedigree) + "\"}}}\n";
  };
  std::string solutions = "position kind effect level animal mean sd reliability\n";
  const std::size_t nped = LinesOf(pedigree).size();
  for (std::size_t a = 1; a <= nped; ++a)
    solutions += std::to_string(a) + " additive 0 0 " + std::to_string(a) + " 0." + std::to_string(a) + " 1 0.5\n";
  WriteFile(dir.file("run/Solutions.txt"), solutions);
  const std::string backmap = "backmap --dir " + dir.file("run");
  const std::string stderrPath = dir.file("stderr.txt");

  struct Case {
    const char* what;
    std::string runJson;  // empty: no run.json
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"the run of this preparation", record("finished"), 0, ""},
      {"no record", "", 2, "no run.json beside " + dir.file("run") + "/Solutions.txt: cannot tell"},
      {"a killed run", record("running"), 2, "is \"running\", not finished; give --skip-fingerprint-check"},
  };
  for (const Case& c : cases) {
    // Removed before each case, so the no-record case finds none; it is written back only when the
    // case gives text.
    std::filesystem::remove(dir.file("run/run.json"));
    if (!c.runJson.empty()) WriteFile(dir.file("run/run.json"), c.runJson);
    // Exit status 2 is a refusal; the message is looked for in the stderr file captured by
    // RunPrep.
    EXPECT_EQ(RunPrep(backmap, dir), c.status) << c.what;
    EXPECT_TRUE(Contains(ReadFile(stderrPath), c.message)) << ReadFile(stderrPath);
  }
  EXPECT_EQ(RunPrep(backmap + " --skip-fingerprint-check", dir), 0);

  // --out never lands on a file backmap reads: written over, the run record
  // or the fingerprint would make every later backmap fail.
  WriteFile(dir.file("run/run.json"), record("finished"));
  for (const char* input : {"Solutions.txt", "animal_map.csv", "run.json", "prep_fingerprint.txt"}) {
    const std::string path = dir.file("run/" + std::string(input));
    const std::string before = ReadFile(path);
    // Each input named as --out is refused with status 2, and its contents stay as they were.
    EXPECT_EQ(RunPrep(backmap + " --out " + path, dir), 2) << input;
    EXPECT_TRUE(Contains(ReadFile(stderrPath), "the output " + path + " is the input")) << ReadFile(stderrPath);
    EXPECT_EQ(ReadFile(path), before) << input;
  }

  // Prepared again from the same records in another order: same counts,
  // other numbers. The old solutions no longer belong.
  WriteFile(dir.file("run/run.json"), record("finished"));
  auto lines = LinesOf(ReadFile(std::string(PREP_EXAMPLE) + "/records.csv"));
  std::string reversed = lines.front() + "\n";
  // Writes the header first, then the records from last to first; the loop ends after k = 1.
  for (std::size_t k = lines.size() - 1; k >= 1; --k) reversed += lines[k] + "\n";
  WriteFile(dir.file("records.csv"), reversed);
  ASSERT_EQ(RunPrep(model + " --data " + dir.file("records.csv"), dir), 0);
  // The animal count is the same, so a size check alone could not tell the two preparations apart.
  ASSERT_EQ(LinesOf(ReadFile(dir.file("run/pedi.txt"))).size(), nped);
  // Removed so that the final check shows the refused run wrote nothing.
  std::filesystem::remove(dir.file("run/breeding_values.csv"));
  EXPECT_EQ(RunPrep(backmap, dir), 2);
  const std::string refused = ReadFile(stderrPath);
  EXPECT_TRUE(Contains(refused,
                       "Solutions.txt does not belong to the current preparation: its run read inputs with "
                       "fingerprint " +
                           FingerprintOfInputs(Sha256Hex(data), Sha256Hex(pedigree))))
      << refused;
  const PreparationFingerprint current =
      ParseFingerprintFile(ReadFile(dir.file("run/prep_fingerprint.txt")), dir.file("run/prep_fingerprint.txt"));
  // The new preparation's fingerprint differs from the one of the inputs recorded in run.json, and
  // the refusal names both.
  EXPECT_NE(current.fingerprint, FingerprintOfInputs(Sha256Hex(data), Sha256Hex(pedigree)));
  EXPECT_TRUE(Contains(refused, "wrote fingerprint " + current.fingerprint)) << refused;
  EXPECT_TRUE(Contains(ReadFile(dir.file("run/prep_report.txt")), "fingerprint " + current.fingerprint));
  EXPECT_FALSE(std::filesystem::exists(dir.file("run/breeding_values.csv")));
}

}  // namespace
}  // namespace prep
