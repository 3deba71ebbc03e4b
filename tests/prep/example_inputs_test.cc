// Runs repgibbs-prep on the worked example and checks that its output obeys
// every rule of the program's input files, whatever the numbering chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "prep_test_support.h"

namespace prep {
namespace {

std::vector<double> NumbersOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

TEST(WorkedExample, OutputsFollowTheProgramsInputRules) {
  TempDir dir;
  ASSERT_EQ(RunPrep(std::string(PREP_EXAMPLE) + "/model.txt --out " + dir.file("prepared"), dir), 0)
      << ReadFile(dir.file("stderr.txt"));
  const auto answers = LinesOf(ReadFile(dir.file("prepared/answers.txt")));
  // ndata nped nanimdata nfix=2 nlev nlev ncov=1 1 seed 1 chain burnin lag, then the empty line.
  ASSERT_EQ(answers.size(), 14u);
  EXPECT_EQ(answers.back(), "");
  const long ndata = std::stol(answers[0]), nped = std::stol(answers[1]), nanimdata = std::stol(answers[2]);
  ASSERT_EQ(answers[3], "2");
  const long levels[2] = {std::stol(answers[4]), std::stol(answers[5])};
  EXPECT_EQ(answers[6], "1");
  EXPECT_EQ(answers[7], "1");
  EXPECT_EQ(answers[8], "20240611");
  const std::vector<std::string> chain(answers.begin() + 9, answers.begin() + 13);
  EXPECT_EQ(chain, (std::vector<std::string>{"1", "2000", "500", "10"}));
  EXPECT_GE(ndata, 3);
  EXPECT_GE(nanimdata, 3);
  EXPECT_LE(nanimdata, nped);

  // data.txt: animal 1..nanimdata, each used; levels 1..nlev, each used.
  const auto data = LinesOf(ReadFile(dir.file("prepared/data.txt")));
  ASSERT_EQ(static_cast<long>(data.size()), ndata);
  std::set<long> animalsWithRecords;
  std::set<long> usedLevels[2];
  for (const auto& line : data) {
    auto v = NumbersOf(line);
    ASSERT_EQ(v.size(), 5u) << line;
    animalsWithRecords.insert(static_cast<long>(v[0]));
    for (int e = 0; e < 2; ++e) {
      EXPECT_GE(v[1 + e], 1) << line;
      EXPECT_LE(v[1 + e], levels[e]) << line;
      usedLevels[e].insert(static_cast<long>(v[1 + e]));
    }
  }
  EXPECT_EQ(static_cast<long>(animalsWithRecords.size()), nanimdata);
  EXPECT_EQ(*animalsWithRecords.rbegin(), nanimdata);
  for (int e = 0; e < 2; ++e) EXPECT_EQ(static_cast<long>(usedLevels[e].size()), levels[e]);

  // pedi.txt: each animal 1..nped once, both parents known or both 0,
  // parents within 1..nped and not the animal itself.
  const auto ped = LinesOf(ReadFile(dir.file("prepared/pedi.txt")));
  ASSERT_EQ(static_cast<long>(ped.size()), nped);
  std::set<long> listed;
  for (const auto& line : ped) {
    auto v = NumbersOf(line);
    ASSERT_EQ(v.size(), 3u) << line;
    listed.insert(static_cast<long>(v[0]));
    EXPECT_EQ(v[1] == 0, v[2] == 0) << line;
    for (int p = 1; p <= 2; ++p) {
      EXPECT_LE(v[p], nped) << line;
      EXPECT_NE(v[p], v[0]) << line;
    }
  }
  EXPECT_EQ(static_cast<long>(listed.size()), nped);

  // The worked example shows every kind of fault it is meant to show.
  const std::string report = ReadFile(dir.file("prepared/prep_report.txt"));
  EXPECT_EQ(report, ReadFile(dir.file("stdout.txt")));
  for (const char* label :
       {"trait missing", "phantom parents (for one known parent)", "of these not in the pedigree (founders)",
        "ancestors without records", "identical duplicate lines (one kept)", "unrelated to records (left out)"})
    EXPECT_GT(ReportCount(report, label), 0) << label << "\n" << report;
  const std::string map = ReadFile(dir.file("prepared/level_map.csv"));
  EXPECT_TRUE(Contains(map, ",H023,")) << map;
  EXPECT_TRUE(Contains(map, ",2019-spring,")) << map;
}

TEST(CommandLine, ExitStatusTellsDataErrorsFromUsageErrors) {
  TempDir dir;
  WriteFile(dir.file("records.csv"), "animal,herd,age,y\nA,1,1,1\nB,2,2,2\nC,1,3,3\n");
  WriteFile(dir.file("pedigree.csv"), "animal,sire,dam\nA,B,0\nB,A,0\n");
  const std::string model = "--data " + dir.file("records.csv") + " --pedigree " + dir.file("pedigree.csv") +
                            " --out " + dir.file("out") + " --animal animal --fixed herd --covariates age --trait y";
  EXPECT_EQ(RunPrep(model, dir), 1);
  EXPECT_TRUE(Contains(ReadFile(dir.file("stderr.txt")), "is its own ancestor"));
  EXPECT_EQ(ReadFile(dir.file("stdout.txt")), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/data.txt")));

  // An unquoted comma would shift the values after it.
  WriteFile(dir.file("pedigree.csv"), "animal,sire,dam\nA,0,0\nB,0,0\nC,A,B\n");
  WriteFile(dir.file("records.csv"), "animal,herd,age,y\nA,1,1,1\nB,2,2,2,5\nC,1,3,3\n");
  EXPECT_EQ(RunPrep(model, dir), 1);
  EXPECT_TRUE(Contains(ReadFile(dir.file("stderr.txt")),
                       "records.csv:3: animal B: 5 fields, the header has 4 (a value holding the separator"))
      << ReadFile(dir.file("stderr.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/data.txt")));

  // A pedigree without animals would make every animal a founder.
  for (const char* pedigree : {"animal,sire,dam\r\n", "", "\n\n"}) {
    WriteFile(dir.file("pedigree.csv"), pedigree);
    EXPECT_EQ(RunPrep(model, dir), 2) << pedigree;
    EXPECT_TRUE(Contains(ReadFile(dir.file("stderr.txt")),
                         "repgibbs-prep: " + dir.file("pedigree.csv") + ": the pedigree table lists no animal"))
        << ReadFile(dir.file("stderr.txt"));
  }

  // A data table without records, empty or a header alone.
  WriteFile(dir.file("pedigree.csv"), "animal,sire,dam\nA,0,0\nB,0,0\nC,A,B\n");
  for (const char* table : {"", "animal,herd,age,y\r\n"}) {
    WriteFile(dir.file("records.csv"), table);
    EXPECT_EQ(RunPrep(model, dir), 2) << table;
    EXPECT_TRUE(
        Contains(ReadFile(dir.file("stderr.txt")), "repgibbs-prep: " + dir.file("records.csv") + ": the data table "))
        << ReadFile(dir.file("stderr.txt"));
  }

  EXPECT_EQ(RunPrep("", dir), 2);
  EXPECT_EQ(ReadFile(dir.file("stderr.txt")),
            "repgibbs-prep: no model description given (repgibbs-prep MODEL_FILE; see --help)\n");
  EXPECT_EQ(ReadFile(dir.file("stdout.txt")), "");

  // The help shows the choices of a setting in the form shells complete.
  EXPECT_EQ(RunPrep("--help", dir), 0);
  for (const char* line : {"--data_separator auto|comma|semicolon|tab|whitespace\n",
                           "--pedigree_separator auto|comma|semicolon|tab|whitespace\n",
                           "--pedigree_header auto|yes|no\n", "--decimal_separator point|comma\n"})
    EXPECT_TRUE(Contains(ReadFile(dir.file("stdout.txt")), line)) << line;

  // An unknown key is named as unknown, with or without a value after it.
  struct UsageCase {
    std::string arguments;
    std::string message;
  };
  const UsageCase usageCases[] = {
      {model + " --seed 0", "option --seed: seed must be from 1 to"},
      {"--bogus", "repgibbs-prep: option --bogus: unknown setting \"bogus\" (known: data, "},
      {model + " --bogus 3", "repgibbs-prep: option --bogus: unknown setting \"bogus\" (known: data, "},
      {"--bogus " + model, "repgibbs-prep: option --bogus: unknown setting \"bogus\" (known: data, "},
      {"--data", "repgibbs-prep: option --data needs a value (--data VALUE)"},
  };
  for (const UsageCase& c : usageCases) {
    EXPECT_EQ(RunPrep(c.arguments, dir), 2) << c.arguments;
    EXPECT_TRUE(Contains(ReadFile(dir.file("stderr.txt")), c.message)) << ReadFile(dir.file("stderr.txt"));
  }
  EXPECT_EQ(RunPrep("backmap --dir " + dir.file("nothing"), dir), 2);
  EXPECT_TRUE(Contains(ReadFile(dir.file("stderr.txt")),
                       dir.file("nothing/animal_map.csv") + ": cannot open the file (No such file or directory)"));
}

}  // namespace
}  // namespace prep
