// The simulated data must follow the model it claims in truth.txt: the
// observations rebuilt from the true effects leave residuals with variance VE,
// and breeding values, Mendelian sampling and permanent effects have the
// stated variances. Distinct variances catch swapped parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "model/inbreeding.h"
#include "simulate_files.h"

namespace {

// Running sums for the mean and the unbiased sample variance. Variance computes (sumSq −
// sum²/n)/(n − 1), so it needs n ≥ 2. Example: 1, 2, 3 gives sum 6 and sumSq 14, so (14 − 12)/2 =
// 1.
struct Moments {
  double n = 0, sum = 0, sumSq = 0;
  void Add(double x) {
    n += 1;
    sum += x;
    sumSq += x * x;
  }
  double Mean() const { return sum / n; }
  double Variance() const { return (sumSq - sum * sum / n) / (n - 1); }
};

TEST(SimulatedTruth, DataFollowTheStatedModel) {
  // These must match the "--va", "--vpe", "--ve" and "--mean" arguments below, because truth.txt
  // is compared to them exactly.
  constexpr double va = 3.0, vpe = 0.5, ve = 2.0, overallMean = 20.0;
  TempDir dir("truth");
  const ProgramRun run = RunSimulator(
      {"--animals", "20000", "--generations", "5",  "--with-records", "0.8", "--records", "3",
       "--effects", "12,2",  "--covariates",  "2",  "--va",           "3",   "--vpe",     "0.5",
       "--ve",      "2",     "--mean",        "20", "--seed",         "5",   "--out",     dir.path.string()},
      dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;

  std::map<std::string, double> variance;
  double mean = 0;
  std::map<std::pair<int, int>, double> level;
  std::map<int, double> slope;
  std::map<std::int64_t, double> additive, permanent;
  const auto rows = ReadRows(dir.path / "truth.txt");
  ASSERT_EQ(rows.front(), (std::vector<std::string>{"kind", "effect", "level", "animal", "value"}));
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& r = rows[i];
    const double value = std::stod(r[4]);
    if (r[0] == "VE" || r[0] == "VA" || r[0] == "VPe")
      variance[r[0]] = value;
    else if (r[0] == "mean")
      mean = value;
    else if (r[0] == "level")
      level[{std::stoi(r[1]), std::stoi(r[2])}] = value;
    else if (r[0] == "covariate")
      slope[std::stoi(r[1])] = value;
    else if (r[0] == "additive")
      additive[std::stoll(r[3])] = value;
    else if (r[0] == "permanent")
      permanent[std::stoll(r[3])] = value;
    else
      FAIL() << "unknown kind " << r[0];
  }
  EXPECT_EQ(variance["VA"], va);
  EXPECT_EQ(variance["VPe"], vpe);
  EXPECT_EQ(variance["VE"], ve);
  EXPECT_EQ(mean, overallMean);
  // Every one of the 20000 animals has a breeding value, but only 0.8 × 20000 = 16000 have a
  // permanent effect, from "--with-records 0.8".
  EXPECT_EQ(additive.size(), 20000u);
  EXPECT_EQ(permanent.size(), 16000u);
  // 12 + 2 levels from "--effects 12,2", and one slope per covariate.
  ASSERT_EQ(level.size(), 14u);
  ASSERT_EQ(slope.size(), 2u);

  // Each effect's levels sum to zero (the last level is minus the others).
  for (int effect : {1, 2}) {
    double sum = 0;
    for (const auto& [key, value] : level)
      if (key.first == effect) sum += value;
    EXPECT_NEAR(sum, 0.0, 1e-12) << "effect " << effect;
  }

  // Residuals of the observations as written.
  Moments residual;
  for (const auto& d : ReadDataLines(dir.path / "data.txt", 2)) {
    // The fitted value rebuilds the model from truth.txt: mean, both effect levels, breeding
    // value, permanent effect, and each slope times its covariate.
    double fitted = mean + level.at({1, static_cast<int>(d.levels[0])}) + level.at({2, static_cast<int>(d.levels[1])}) +
                    additive.at(d.animal) + permanent.at(d.animal);
    for (std::size_t k = 0; k < d.covariates.size(); ++k) fitted += slope.at(static_cast<int>(k + 1)) * d.covariates[k];
    residual.Add(d.observation - fitted);
  }
  // 16000 recorded animals × 3 records each.
  EXPECT_EQ(residual.n, 48000);
  EXPECT_NEAR(residual.Mean(), 0.0, 0.05);
  EXPECT_NEAR(residual.Variance(), ve, 0.05 * ve);

  Moments pe;
  for (const auto& [animal, value] : permanent) pe.Add(value);
  // The tolerance is wider than for the residuals because there are only 16000 permanent effects
  // against 48000 residuals.
  EXPECT_NEAR(pe.Variance(), vpe, 0.08 * vpe);

  // Founders carry N(0, VA); offspring deviate from their parent average by
  // Mendelian sampling N(0, VA/2).
  Moments founders, mendelian;
  for (const auto& p : ReadPedigreeLines(dir.path / "pedi.txt")) {
    // A zero sire marks a founder; the test assumes offspring have both parents known.
    if (p.sire == 0)
      founders.Add(additive.at(p.animal));
    else
      mendelian.Add(additive.at(p.animal) - 0.5 * (additive.at(p.sire) + additive.at(p.dam)));
  }
  // 20000 animals over 5 generations gives 4000 per generation, and the first generation has no
  // parents.
  EXPECT_EQ(founders.n, 4000);
  EXPECT_NEAR(founders.Mean(), 0.0, 0.15);
  EXPECT_NEAR(founders.Variance(), va, 0.1 * va);
  EXPECT_NEAR(mendelian.Mean(), 0.0, 0.05);
  EXPECT_NEAR(mendelian.Variance(), va / 2, 0.05 * va / 2);
}

// --sires: few sires make an inbred population, whose Mendelian sampling
// variance shrinks with the parents' inbreeding.
TEST(SimulatedTruth, FewSiresGiveAnInbredPopulationWithItsMendelianVariances) {
  constexpr double va = 2.0;
  TempDir dir("inbred");
  const ProgramRun run = RunSimulator({"--animals", "30000", "--generations", "10", "--sires", "3", "--va", "2",
                                       "--seed", "9", "--out", dir.path.string()},
                                      dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
  std::map<std::int64_t, double> additive;
  for (const auto& r : ReadRows(dir.path / "truth.txt"))
    if (r[0] == "additive") additive[std::stoll(r[3])] = std::stod(r[4]);
  std::vector<PedigreeRecord> records;
  for (const auto& p : ReadPedigreeLines(dir.path / "pedi.txt"))
    records.push_back({std::int32_t(p.animal), std::int32_t(p.sire), std::int32_t(p.dam)});
  // The result is indexed by animal number, so every id must be within 1..30000.
  const std::vector<double> f = InbreedingCoefficients(records, 30000, "pedi.txt");
  Moments standardised;
  double largest = 0.0;
  for (const PedigreeRecord& p : records) {
    // The maximum is taken over founders too, before they are skipped.
    largest = std::max(largest, f[p.animal]);
    if (p.sire == 0) continue;
    const double deviate = additive.at(p.animal) - 0.5 * (additive.at(p.sire) + additive.at(p.dam));
    // The Mendelian variance is VA(1/2 − (Fs + Fd)/4), so each standardised deviate should have
    // variance 1. Example: Fs = Fd = 0.2 gives 2 × (0.5 − 0.1) = 0.8.
    standardised.Add(deviate / std::sqrt(va * (0.5 - (f[p.sire] + f[p.dam]) * 0.25)));
  }
  // This makes sure the population really is inbred, so the standardisation above is actually
  // being tested.
  EXPECT_GT(largest, 0.2);
  EXPECT_NEAR(standardised.Variance(), 1.0, 0.03);
}

}  // namespace
