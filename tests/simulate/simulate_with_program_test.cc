// The simulator's files fed to repgibbs itself: the program must accept
// them as they are and save the asked-for samples with one column per level
// and covariate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "simulate_files.h"

namespace {

TEST(SimulatedDataInProgram, RepgibbsAcceptsTheFilesAndSavesTheSamples) {
  TempDir dir("program");
  const ProgramRun simulate =
      RunSimulator({"--animals", "120", "--generations", "3", "--records", "1..3", "--effects", "4,2", "--covariates",
                    "2", "--chain", "200,50,5", "--answer-seed", "321", "--out", dir.path.string()},
                   dir.path);
  ASSERT_EQ(simulate.exitCode, 0) << simulate.errorOutput;

  const std::string command =
      "cd '" + dir.path.string() + "' && '" REPGIBBS_BINARY "' < answers.txt > console.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.path / "console.log");

  const auto rows = ReadRows(dir.path / "Results.txt");
  ASSERT_EQ(rows.size(), 1u + 30u);  // header + (200 - 50) / 5 samples
  const std::string header = ReadFile(dir.path / "Results.txt").substr(0, 200);
  for (const char* label : {"ef1lev4", "ef2lev2", "cov 1", "cov 2"})
    EXPECT_NE(header.find(label), std::string::npos) << label;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].size(), 6u + 6u + 2u) << "row " << i;
    for (const auto& field : rows[i]) EXPECT_EQ(field.find('*'), std::string::npos);
  }
}

}  // namespace
