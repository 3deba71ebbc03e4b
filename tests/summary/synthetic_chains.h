#pragma once
// Artificial chains with known properties, for tests and benchmarks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/test_random.h"

namespace summary {

// A standard normal deviate from the tests' own generator, the same draws
// with every standard library.
double NormalDeviate(TestRandom& random);

// Stationary Gaussian AR(1): x_t = rho x_{t-1} + e_t, e_t ~ N(0, 1 - rho^2),
// started from N(0, 1), so every x_t is N(0, 1) and the chain's ESS is
// n (1 - rho) / (1 + rho).
std::vector<double> Ar1Series(std::size_t n, double rho, std::uint64_t seed);

// Draws that a sort by the bits of the values must order as the values are
// ordered: four-decimal values with many ties, a long run of one value, and
// a quarter special values: -0 and +0, negatives, infinities, subnormals,
// neighbours one bit apart, 1e300 and -1e-300.
std::vector<double> DrawsOfEveryKind(std::size_t n, std::uint64_t seed);

struct SyntheticResults {
  std::size_t rows = 1000;
  std::vector<std::size_t> effectLevels = {3};
  std::size_t covariates = 1;
  double rho = 0.7;          // autocorrelation of every column
  double varianceShift = 0;  // added to log VA, to make chains disagree
  double varianceScale = 1;  // multiplies VE, VA and VPe: observations in other units
  double vpeSpread = 0.30;   // sd of log VPe: 1.5 gives a long right tail
  std::uint64_t seed = 1;
  bool firstLevelFixed = false;  // ef1lev1 0.0000 in every row, as a fixed parameter
  double startShift = 0;         // added to VE in the first 10 % of the rows: a chain not yet settled
};

// A Results.txt as repgibbs writes it, with plausible variance components.
std::string SyntheticResultsText(const SyntheticResults& settings);

}  // namespace summary
