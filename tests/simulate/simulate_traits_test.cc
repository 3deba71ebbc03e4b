// repgibbs-simulate --traits T: T observations per record, the share of
// them missing that --missing asks for (a record keeps one at least),
// truth.txt with the covariance matrices as repgibbs labels them, and
// breeding values whose sample covariance is G0.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "simulate_files.h"

namespace {

TEST(SimulateTraits, RecordsTruthAndMissingShare) {
  const TempDir work("simulate-traits");
  const std::filesystem::path out = work.path / "out";
  const ProgramRun run = RunSimulator({"--out", out.string(), "--traits", "3", "--animals", "3000", "--records", "2",
                                       "--g0", "2,1,0.5,2,0.8,1", "--missing", "0.3", "--missing-code", "-99",
                                       "--seed", "4"},
                                      work.path);
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  // animal, one level, one covariate, three traits.
  std::size_t values = 0, missing = 0;
  for (const auto& row : ReadRows(out / "data.txt")) {
    ASSERT_EQ(row.size(), 6u);
    std::size_t inRecord = 0;
    for (std::size_t t = 3; t < 6; ++t) inRecord += row[t] == "-99";
    EXPECT_LT(inRecord, 3u) << "a record keeps one observation";
    missing += inRecord;
    values += 3;
  }
  const double share = double(missing) / double(values);
  EXPECT_NEAR(share, 0.3 - 0.027 / 3.0, 0.02);  // records that would lose all keep one back

  std::map<std::string, double> truth;
  std::vector<std::vector<double>> additive(3);
  const auto rows = ReadRows(out / "truth.txt");
  ASSERT_EQ(rows.front(), (std::vector<std::string>{"kind", "effect", "level", "animal", "trait", "value"}));
  for (std::size_t r = 1; r < rows.size(); ++r) {
    if (rows[r][4] == "0") truth[rows[r][0]] = std::stod(rows[r][5]);
    if (rows[r][0] == "additive") additive[std::size_t(std::stoi(rows[r][4]) - 1)].push_back(std::stod(rows[r][5]));
  }
  EXPECT_EQ(truth.at("VA_1"), 2.0);
  EXPECT_EQ(truth.at("CA_2_3"), 0.8);
  EXPECT_EQ(truth.at("VE_3"), 1.5);                   // the default R0: VE on the diagonal
  EXPECT_DOUBLE_EQ(truth.at("CE_1_2"), 0.2 * 1.5);    // and correlations 0.2
  EXPECT_DOUBLE_EQ(truth.at("rA_1_2"), 0.5);          // 1 / sqrt(2 * 2)
  EXPECT_DOUBLE_EQ(truth.at("h2_1"), 2.0 / 4.5);
  // The breeding values of 3 000 animals have about the covariances of G0
  // (founders and Mendelian samplings alike carry G0 in each generation).
  const auto covariance = [&](std::size_t a, std::size_t b) {
    double ma = 0, mb = 0, s = 0;
    const std::size_t n = additive[a].size();
    for (std::size_t i = 0; i < n; ++i) ma += additive[a][i] / double(n), mb += additive[b][i] / double(n);
    for (std::size_t i = 0; i < n; ++i) s += (additive[a][i] - ma) * (additive[b][i] - mb) / double(n - 1);
    return s;
  };
  EXPECT_NEAR(covariance(0, 0), 2.0, 0.25);
  EXPECT_NEAR(covariance(0, 1), 1.0, 0.2);
  EXPECT_NEAR(covariance(1, 2), 0.8, 0.15);
}

TEST(SimulateTraits, MatricesThatCannotBeAreRefused) {
  const TempDir work("simulate-traits-options");
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {{"--traits", "2", "--g0", "1,2,1"}, "option --g0: the matrix is not positive definite"},
      {{"--traits", "2", "--r0", "1,0"}, "option --r0: 2 values; expected the 3"},
      {{"--g0", "1,0,1"}, "give --traits T too"},
      {{"--traits", "2", "--missing", "1"}, "a share from 0 to below 1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", (work.path / "x").string()});
    const ProgramRun run = RunSimulator(args, work.path);
    EXPECT_EQ(run.exitCode, 2) << c.expected;
    EXPECT_NE(run.errorOutput.find(c.expected), std::string::npos) << run.errorOutput;
  }
}

}  // namespace
