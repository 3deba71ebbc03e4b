// Inbreeding coefficients against hand values and against the relationship
// matrix of the tabular method, and the inverse relationship matrix built
// with them: A^-1 A = I, and the sparse build equal to the dense one to the
// last bit.
#include "model/inbreeding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "io/user_error.h"
#include "model/sparse_assembly.h"
#include "tests/test_random.h"

namespace {

using Pedigree = std::vector<PedigreeRecord>;

// A by the tabular method (Emik & Terrill 1949), from the animals' parents,
// by recursion over the younger of each pair: needs no ordering.
struct Tabular {
  const Pedigree& pedigree;
  std::vector<PedigreeRecord> byAnimal;
  std::vector<std::vector<double>> memo;
  std::vector<std::vector<bool>> known;
  std::vector<int> depth;

  explicit Tabular(const Pedigree& p, int nped)
      : pedigree(p), byAnimal(nped + 1), memo(nped + 1, std::vector<double>(nped + 1)),
        known(nped + 1, std::vector<bool>(nped + 1)), depth(nped + 1, -1) {
    for (const PedigreeRecord& r : p) byAnimal[r.animal] = r;
  }
  int Depth(int a) {
    if (a == 0) return -1;
    if (depth[a] < 0) depth[a] = 1 + std::max(Depth(byAnimal[a].sire), Depth(byAnimal[a].dam));
    return depth[a];
  }
  double A(int i, int j) {
    if (i == 0 || j == 0) return 0.0;
    if (known[i][j]) return memo[i][j];
    double v;
    if (i == j) {
      v = 1.0 + 0.5 * A(byAnimal[i].sire, byAnimal[i].dam);
    } else {
      const int young = Depth(i) >= Depth(j) ? i : j, other = young == i ? j : i;
      v = 0.5 * (A(byAnimal[young].sire, other) + A(byAnimal[young].dam, other));
    }
    known[i][j] = known[j][i] = true;
    return memo[i][j] = memo[j][i] = v;
  }
};

// Full-sib mating: 3, 4 sibs of founders 1 x 2; 5 = 3 x 4; 6, 7 more sibs of
// 3 x 4; 8 = 6 x 7. Listed youngest first, as the program's numbering may.
const Pedigree kFullSibs = {{8, 6, 7}, {7, 3, 4}, {6, 3, 4}, {5, 3, 4}, {4, 1, 2}, {3, 1, 2}, {2, 0, 0}, {1, 0, 0}};
// Repeated backcrosses to founder 5: 4 = 5 x 6, 3 = 5 x 4, 2 = 5 x 3, 1 = 5 x 2,
// numbered with the offspring first and the founders last.
const Pedigree kBackcrosses = {{1, 5, 2}, {2, 5, 3}, {3, 5, 4}, {4, 5, 6}, {5, 0, 0}, {6, 0, 0}};

// A random pedigree of few sires over several generations, numbered at random.
Pedigree InbredPedigree(int perGeneration, int generations, int sires, unsigned seed) {
  TestRandom rng{seed};
  const int nped = perGeneration * generations;
  std::vector<int> number(nped);
  for (int k = 0; k < nped; ++k) number[k] = k + 1;
  Shuffle(number, rng);
  Pedigree p;
  for (int g = 0; g < generations; ++g) {
    for (int k = 0; k < perGeneration; ++k) {
      const int a = number[g * perGeneration + k];
      if (g == 0) {
        p.push_back({a, 0, 0});
        continue;
      }
      const int previous = (g - 1) * perGeneration;
      const int s = number[previous + UniformInt(rng, 0, sires - 1)];
      const int d = number[previous + UniformInt(rng, sires, perGeneration - 1)];
      p.push_back({a, s, d});
    }
  }
  Shuffle(p, rng);
  return p;
}

TEST(Inbreeding, HandValuesOfFullSibMatingAndRepeatedBackcrosses) {
  const std::vector<double> f = InbreedingCoefficients(kFullSibs, 8, "pedi.txt");
  for (int a = 1; a <= 4; ++a) EXPECT_EQ(f[a], 0.0) << a;
  EXPECT_EQ(f[5], 0.25);
  EXPECT_EQ(f[6], 0.25);
  EXPECT_EQ(f[7], 0.25);
  EXPECT_EQ(f[8], 0.375);  // (1 + 2 F(5 .. 7) + F(3, 4)) / 4

  const std::vector<double> b = InbreedingCoefficients(kBackcrosses, 6, "pedi.txt");
  EXPECT_EQ(b[5], 0.0);
  EXPECT_EQ(b[6], 0.0);
  // F(n + 1) = (1 + 2 F(n)) / 4: 0, 1/4, 3/8, 7/16.
  EXPECT_EQ(b[4], 0.0);
  EXPECT_EQ(b[3], 0.25);
  EXPECT_EQ(b[2], 0.375);
  EXPECT_EQ(b[1], 0.4375);
}

TEST(Inbreeding, AgreesWithTheTabularMethodOnRandomInbredPedigrees) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const Pedigree p = InbredPedigree(12, 7, 2, seed);
    const int nped = 84;
    Tabular t(p, nped);
    const std::vector<double> f = InbreedingCoefficients(p, nped, "pedi.txt");
    double largest = 0.0;
    for (int a = 1; a <= nped; ++a) {
      EXPECT_NEAR(f[a], t.A(a, a) - 1.0, 1e-14) << "animal " << a << ", seed " << seed;
      largest = std::max(largest, f[a]);
    }
    EXPECT_GT(largest, 0.2) << seed;
  }
}

TEST(Inbreeding, InverseTimesTheTabularMatrixIsTheIdentity) {
  struct Case {
    Pedigree pedigree;
    int nped;
  };
  const Case cases[] = {{kFullSibs, 8}, {kBackcrosses, 6}, {InbredPedigree(10, 6, 2, 7), 60}};
  for (const Case& c : cases) {
    Tabular t(c.pedigree, c.nped);
    DenseMatrix ainv = MakeDenseMatrix(c.nped, c.nped);
    BuildInverseRelationship(c.pedigree, ainv, InbreedingCoefficients(c.pedigree, c.nped, "pedi.txt"));
    double worst = 0.0;
    for (int i = 1; i <= c.nped; ++i) {
      for (int j = 1; j <= c.nped; ++j) {
        double sum = 0.0;
        for (int k = 1; k <= c.nped; ++k) sum += ainv(i, k) * t.A(k, j);
        worst = std::max(worst, std::fabs(sum - (i == j ? 1.0 : 0.0)));
      }
    }
    EXPECT_LT(worst, 1e-12) << "pedigree of " << c.nped;
  }
}

TEST(Inbreeding, SparseInverseEqualsTheDenseToTheLastBit) {
  const Pedigree p = InbredPedigree(40, 8, 3, 11);
  const int nped = 320;
  const std::vector<double> f = InbreedingCoefficients(p, nped, "pedi.txt");
  DenseMatrix dense = MakeDenseMatrix(nped, nped);
  BuildInverseRelationship(p, dense, f);
  const SparseRows sparse = BuildSparseInverseRelationship(p, nped, f);
  int stored = 0;
  for (int i = 1; i <= nped; ++i) {
    for (int j = 1; j <= nped; ++j) {
      const double v = SparseAt(sparse, i, j);
      ASSERT_EQ(v, dense(i, j)) << i << ", " << j;
      if (v != 0.0 && std::fabs(std::remainder(v, 0.25)) > 0.0) ++stored;
    }
  }
  EXPECT_GT(stored, 100);  // the values are not the quarter multiples of the inbreeding-free matrix
}

TEST(Inbreeding, WithoutCoefficientsTheInverseIsTheInbreedingFreeOne) {
  const Pedigree p = InbredPedigree(10, 5, 2, 5);
  DenseMatrix ignored = MakeDenseMatrix(50, 50), zeros = MakeDenseMatrix(50, 50);
  BuildInverseRelationship(p, ignored);
  BuildInverseRelationship(p, zeros, std::vector<double>(51, 0.0));
  EXPECT_EQ(ignored.values, zeros.values);
}

TEST(Inbreeding, LoopsAndTwoPairsOfParentsAreRefused) {
  struct Case {
    Pedigree pedigree;
    const char* message;
  };
  const Case cases[] = {
      {{{1, 2, 3}, {2, 0, 0}, {3, 1, 2}}, "animal 1 is its own ancestor"},
      {{{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {3, 2, 1}}, "records 3 and 4: animal 3 is listed with sire 1, dam 2 and with sire 2, dam 1"},
  };
  for (const Case& c : cases) {
    try {
      InbreedingCoefficients(c.pedigree, 3, "pedi.txt");
      ADD_FAILURE() << c.message;
    } catch (const UserError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("pedi.txt: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
