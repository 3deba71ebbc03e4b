// Columns found by the names of the header lines, in any order, also names
// with blanks given in quotes.
#include <gtest/gtest.h>

#include <filesystem>

#include "prep_settings.h"
#include "prep_test_support.h"
#include "preparation.h"

namespace prep {
namespace {

// Each case is the same pedigree with its columns in another order or with other header names and
// separators. Every case must give the same pedi.txt, so the columns are found by header name and
// not by position.
TEST(ColumnNames, PedigreeColumnsInAnyOrderAreFoundByTheirHeaderNames) {
  struct Case {
    const char* pedigree;
    // The column positions count from 1 in the file's own order. For example, "sire,dam,animal"
    // puts the animal in column 3.
    const char* columns;  // as the report shows them
  };
  // The same pedigree, C1..C3 offspring of S x D, D's dam M.
  const Case cases[] = {
      {"animal,sire,dam\nC1,S,D\nC2,S,D\nC3,S,D\nD,0,M\n", "animal sire dam in columns 1 2 3"},
      {"sire,dam,animal\nS,D,C1\nS,D,C2\nS,D,C3\n0,M,D\n", "animal sire dam in columns 3 1 2"},
      {"Mutter;Tier;Vater\nD;C1;S\nD;C2;S\nD;C3;S\nM;D;0\n", "animal sire dam in columns 2 3 1"},
      {"dam\tbirth\tsire\tnumber\nD\t2020\tS\tC1\nD\t2020\tS\tC2\nD\t2021\tS\tC3\nM\t2017\t0\tD\n",
       "animal sire dam in columns 4 3 1"},
  };
  // Each case gets a fresh TempDir, so one case's output folder cannot satisfy the checks of the
  // next.
  for (const Case& c : cases) {
    TempDir dir;
    PrepSettings settings = BasicSettings(dir);
    WriteFile(settings.pedigreePath, c.pedigree);
    // In data order the recorded animals are C1, C2, C3 (C1 twice), so they get numbers 1 to 3.
    // Then come S and D as 4 and 5, and D's two parents as 6 and 7.
    WriteFile(settings.dataPath, "animal,herd,age,y\nC1,H1,1,1\nC2,H2,2,2\nC3,H1,3,3\nC1,H2,4,4\n");
    // Only the fourth case has two columns besides sire and dam that could hold the animal, so
    // only there must the preparation refuse until one is named.
    if (std::string(c.pedigree).find("birth") != std::string::npos) {
      // Which of "birth" and "number" holds the animal? It must be named.
      EXPECT_THROW(PrepareInputs(settings), std::exception);
      // Naming the columns by their header names settles it: "number" is read as the animal, and
      // "birth" is ignored.
      settings.pedigreeColumns = {"number", "sire", "dam"};
    }
    PreparationResult result = PrepareInputs(settings);
    ASSERT_TRUE(result.written) << c.pedigree << result.report;
    EXPECT_TRUE(Contains(result.report, c.columns)) << result.report;
    EXPECT_EQ(ReadFile(dir.file("out/pedi.txt")), "1 4 5\n2 4 5\n3 4 5\n4 0 0\n5 6 7\n6 0 0\n7 0 0\n") << c.pedigree;
    // D has a known dam M and an unknown sire, so that sire becomes a phantom. Lines "6 0 0" and
    // "7 0 0" are the phantom and M, both founders.
    EXPECT_EQ(result.phantoms, 1u) << c.pedigree;  // D's unknown sire
  }
}

// Quoted names keep their blanks and commas. One model line such as fixed = "Betrieb, Jahr" Saison
// then holds two column names.
TEST(ColumnNames, NamesWithBlanksAreQuotedInTheModelFile) {
  TempDir dir;
  WriteFile(dir.file("model.txt"),
            "data = records.csv\npedigree = pedigree.csv\nout = out\n"
            "animal = \"Kuh Nr\"\nfixed = \"Betrieb, Jahr\" Saison\ncovariates = \"Tage in Milch\"\n"
            "trait = \"Milch kg\"\n");
  PrepSettings settings;
  ReadModelFile(settings, dir.file("model.txt"));
  EXPECT_EQ(settings.animalColumn, "Kuh Nr");
  EXPECT_EQ(settings.fixedColumns, (std::vector<std::string>{"Betrieb, Jahr", "Saison"}));
  WriteFile(dir.file("pedigree.csv"), "Tier;Vater;Mutter\nK1;S;D\nK2;S;D\nK3;S;D\n");
  // The quotes in the records header let its name hold a comma even though the separator is a
  // semicolon.
  WriteFile(dir.file("records.csv"),
            "Saison;Kuh Nr;Milch kg;\"Betrieb, Jahr\";Tage in Milch\n"
            "W;K1;20;B1 2019;10\nS;K2;21;B2 2019;20\nW;K3;22;B1 2019;30\nS;K1;23;B2 2019;40\n");
  PreparationResult result = PrepareInputs(settings);
  ASSERT_TRUE(result.written) << result.report;
  // Columns are animal, first fixed effect, second fixed effect, covariate, trait. Animals are
  // numbered in data order (K1=1). Levels follow the sorted codes: B1 2019=1, and Saison S=1, W=2,
  // although W comes first.
  EXPECT_EQ(ReadFile(dir.file("out/data.txt")), "1 1 2 10 20\n2 2 1 20 21\n3 1 2 30 22\n1 2 1 40 23\n");

  // Paths take quotes as column names do; the closing hint quotes the
  // output folder for the shell only when it has to.
  std::filesystem::rename(dir.file("records.csv"), dir.file("rec file.csv"));
  WriteFile(dir.file("model.txt"),
            "data = \"rec file.csv\"\npedigree = pedigree.csv\nout = \"it's out\"\n"
            "animal = \"Kuh Nr\"\nfixed = \"Betrieb, Jahr\" Saison\ncovariates = \"Tage in Milch\"\n"
            "trait = \"Milch kg\"\n");
  // RunPrep returns the exit status and leaves the program's output in stdout.txt and stderr.txt
  // inside dir.
  ASSERT_EQ(RunPrep(dir.file("model.txt"), dir), 0) << ReadFile(dir.file("stderr.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("it's out/data.txt")));
  // Inside single quotes the apostrophe of "it's out" is written as '\'' for the shell.
  EXPECT_TRUE(Contains(ReadFile(dir.file("stdout.txt")),
                       "next: cd '" + dir.file("it'\\''s out") + "' && repgibbs --recommended < answers.txt\n"))
      << ReadFile(dir.file("stdout.txt"));
  // --out on the command line replaces the model file's out. A name with no blank or quote is
  // printed without quotes.
  ASSERT_EQ(RunPrep(dir.file("model.txt") + " --out " + dir.file("plain_out-2"), dir), 0);
  EXPECT_TRUE(Contains(ReadFile(dir.file("stdout.txt")),
                       "next: cd " + dir.file("plain_out-2") + " && repgibbs --recommended < answers.txt\n"));

  WriteFile(dir.file("model.txt"), "trait = \"Milch kg\ncovariates = x\n");
  try {
    ReadModelFile(settings, dir.file("model.txt"));
    ADD_FAILURE() << "an unclosed quote must be refused";
  } catch (const std::exception& error) {
    EXPECT_TRUE(Contains(error.what(), "model.txt:1: trait has an unclosed quote")) << error.what();
  }
}

}  // namespace
}  // namespace prep
