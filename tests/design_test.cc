// Design coding and the data part of the mixed model equations.
#include "model/design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/data_file.h"
#include "tests/test_support.h"

namespace {

// Bundles the settings, the equation layout and the dense storage, so a test can read the design
// matrix, the records and the mixed model equations after Assemble returns.
struct Assembled {
  RunSettings settings;
  EquationLayout layout;
  DenseStorage st;
};

// Runs the whole data path in the order it needs. Counts are derived before the layout and storage
// that take them. ReadDataFile fills st.records from the string before AssembleEquations reads
// those records to fill st.design and st.mme. Coding defaults to effect coding.
Assembled Assemble(std::int32_t ndata, std::int32_t nped, std::int32_t nanimdata, std::vector<double> nlev,
                   std::int32_t ncov, const std::string& data, FixedCoding coding = FixedCoding::kEffect) {
  Assembled a;
  RunSettings& s = a.settings;
  // s refers to a.settings, so the settings built here stay in the returned object.
  s = testing_support::MakeSettings(ndata, nped, nanimdata, std::move(nlev), ncov);
  const DerivedCounts counts = DeriveCounts(s);
  a.layout = MakeEquationLayout(s, counts, coding);
  a.st = CreateDenseStorage(s, counts);
  std::istringstream in(data);
  // Warnings from the reader are collected here but never checked.
  std::ostringstream warnings;
  ReadDataFile(in, "data.txt", s, counts, a.st.records, warnings);
  AssembleEquations(s, a.layout, a.st.records, a.st.design, a.st.mme);
  return a;
}

TEST(Design, WorkedExampleElementByElement) {
  // Records (animal, level, observation): (1, 1, 10), (1, 2, 12), (2, 2, 11).
  const Assembled a = Assemble(3, 3, 2, {2}, 0, "1 1 10\n1 2 12\n2 2 11\n");
  // 7 equations: the mean and one column for the two-level effect, then 3 additive rows for the
  // pedigree animals and 2 permanent rows for the animals with data. The expected rows of C below
  // follow that order.
  ASSERT_EQ(a.layout.neq, 7);
  // Row 0 and column 0 are unused padding for the 1-based indices. Column 1 is 1 for every record.
  // Column 2 is +1 at level 1 and -1 at the last level, 2, under effect coding.
  const double x[4][3] = {{}, {0, 1, 1}, {0, 1, -1}, {0, 1, -1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(a.st.design(i, j), x[i][j]) << "X(" << i << "," << j << ")";

  // Traced from the records: C(1,1)=3 records, C(1,2)=1-1-1=-1, C(2,2)=3. Animal 1 has 2 records,
  // giving C(1,3)=2, and levels 1 and 2, giving C(2,3)=1-1=0. Row 5 is zero because animal 3 has
  // no records. Rows 6 and 7 repeat rows 3 and 4.
  const double c[8][8] = {
      {},
      {0, 3, -1, 2, 1, 0, 2, 1},
      {0, -1, 3, 0, -1, 0, 0, -1},
      {0, 2, 0, 2, 0, 0, 2, 0},
      {0, 1, -1, 0, 1, 0, 0, 1},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {0, 2, 0, 2, 0, 0, 2, 0},
      {0, 1, -1, 0, 1, 0, 0, 1},
  };
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(a.st.mme.c(i, j), c[i][j]) << "C(" << i << "," << j << ")";
  // r(1)=10+12+11=33, r(2)=10-12-11=-13, r(3) sums animal 1's records to 22, r(4) is animal 2's
  // 11, and r(5) is 0.
  const double r[8] = {0, 33, -13, 22, 11, 0, 22, 11};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(a.st.mme.r[i], r[i]) << "r(" << i << ")";
}

TEST(Design, ThreeLevelsCodeAsTwoColumnsAndOutOfRangeLevelsAsZeros) {
  // Levels 0 and 4 fall outside 1..3, so records 4 and 5 get zeros in both effect columns. Level
  // 3, the last, gets -1 in both.
  const Assembled a = Assemble(5, 3, 3, {3}, 0, "1 1 10\n2 2 11\n3 3 12\n1 0 13\n2 4 14\n");
  const double expected[6][2] = {{}, {1, 0}, {0, 1}, {-1, -1}, {0, 0}, {0, 0}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(a.st.design(i, 1), 1.0);
    EXPECT_EQ(a.st.design(i, 2), expected[i][0]) << "record " << i;
    EXPECT_EQ(a.st.design(i, 3), expected[i][1]) << "record " << i;
  }
}

TEST(Design, WithReferenceCodingTheLastLevelCodesNothing) {
  const std::string data = "1 1 10\n2 2 11\n3 3 12\n1 0 13\n2 4 14\n";
  const Assembled a = Assemble(5, 3, 3, {3}, 0, data, FixedCoding::kReference);
  // Under reference coding level 3 gets zeros like the out-of-range levels, so only records 1 and
  // 2 touch columns 2 and 3.
  const double expected[6][2] = {{}, {1, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(a.st.design(i, 1), 1.0);
    EXPECT_EQ(a.st.design(i, 2), expected[i][0]) << "record " << i;
    EXPECT_EQ(a.st.design(i, 3), expected[i][1]) << "record " << i;
  }
  // The effect's own block is diagonal: the records of each level.
  EXPECT_EQ(a.st.mme.c(2, 3), 0.0);
  // Only record 1 codes level 1, giving a count of 1 and r(2)=10. Record 2 alone codes level 2,
  // giving r(3)=11.
  EXPECT_EQ(a.st.mme.c(2, 2), 1.0);
  EXPECT_EQ(a.st.mme.c(3, 3), 1.0);
  EXPECT_EQ(a.st.mme.r[2], 10.0);
  EXPECT_EQ(a.st.mme.r[3], 11.0);
}

TEST(Design, ARandomEffectCodesEveryLevelInItsOwnColumnUnderEitherCoding) {
  // Effect 1 random with 3 levels (columns 2 .. 4), effect 2 fixed with 2
  // levels (column 5); level 0 of effect 1 codes as zeros. Only the fixed
  // effect's last level depends on the coding.
  for (const FixedCoding coding : {FixedCoding::kEffect, FixedCoding::kReference}) {
    SCOPED_TRACE(std::string(FixedCodingName(coding)));
    Assembled a;
    RunSettings& s = a.settings;
    s = testing_support::MakeSettings(4, 4, 4, {3, 2}, 0);
    // Only effect 1 is given a kind here; the test treats effect 2 as fixed.
    s.effectKinds = {EffectKind::kRandom};
    const DerivedCounts counts = DeriveCounts(s);
    a.layout = MakeEquationLayout(s, counts, coding);
    a.st = CreateDenseStorage(s, counts);
    std::istringstream in("1 1 1 10\n2 3 2 11\n3 2 2 12\n4 0 1 13\n");
    std::ostringstream warnings;
    ReadDataFile(in, "data.txt", s, counts, a.st.records, warnings);
    AssembleEquations(s, a.layout, a.st.records, a.st.design, a.st.mme);
    // 5 fixed-part columns: the mean, 3 for the random effect and 1 for the two-level fixed
    // effect.
    ASSERT_EQ(a.layout.nfixcol, 5);
    const double last = coding == FixedCoding::kEffect ? -1.0 : 0.0;
    // Record 4 has effect-1 level 0, so its columns 2..4 are all zero. Each of levels 1, 2 and 3
    // occurs in exactly one record, which is why the block checked below is the identity.
    const double expected[5][4] = {{}, {1, 0, 0, 1}, {0, 0, 1, last}, {0, 1, 0, last}, {0, 0, 0, 1}};
    for (int i = 1; i <= 4; ++i)
      for (int j = 2; j <= 5; ++j) EXPECT_EQ(a.st.design(i, j), expected[i][j - 2]) << "X(" << i << "," << j << ")";
    // Its block of C is diagonal: the records at each level.
    for (int j = 2; j <= 4; ++j)
      for (int k = 2; k <= 4; ++k) EXPECT_EQ(a.st.mme.c(j, k), j == k ? 1.0 : 0.0) << "C(" << j << "," << k << ")";
  }
}

TEST(Design, AOneLevelEffectHasNoColumn) {
  const Assembled a = Assemble(3, 3, 3, {1, 2}, 0, "1 1 1 10\n2 1 2 11\n3 1 1 12\n");
  // The one-level first effect adds no column, so column 2 belongs to the second effect: +1 at
  // level 1 and -1 at level 2.
  EXPECT_EQ(a.layout.nfixcol, 2);
  EXPECT_EQ(a.st.design(1, 2), 1.0);
  EXPECT_EQ(a.st.design(2, 2), -1.0);
}

// Two effects, two covariates, repeated records, an animal without records.
const char* kRichData =
    "1 1 2 3.5 20 10.2\n"
    "1 2 1 4.0 21 11.9\n"
    "2 3 3 2.5 19 9.7\n"
    "3 1 2 5.5 22 12.4\n"
    "3 2 3 3.0 20 10.8\n"
    "3 3 1 4.5 23 11.1\n"
    "4 1 1 3.5 18 10.0\n";

TEST(Design, CoefficientMatrixIsExactlySymmetric) {
  // Equality is exact, not within a tolerance, so both triangles must be filled with identical
  // values.
  const Assembled a = Assemble(7, 6, 4, {3, 3}, 2, kRichData);
  for (int i = 1; i <= a.layout.neq; ++i)
    for (int j = i + 1; j <= a.layout.neq; ++j)
      ASSERT_EQ(a.st.mme.c(i, j), a.st.mme.c(j, i)) << "C(" << i << "," << j << ")";
}

TEST(Design, CovariatesAreCentredOnTheirMeans) {
  const Assembled a = Assemble(7, 6, 4, {3, 3}, 2, kRichData);
  // The means come from the records the reader filled. The exact comparison requires the design
  // entry to be this same subtraction: record 1's first covariate is 3.5, record 3's second
  // covariate is 19.
  const double mean1 = a.st.records.covariateMeans[1];
  EXPECT_EQ(a.st.design(1, CovariatePosition(a.layout, 1)), 3.5 - mean1);
  EXPECT_EQ(a.st.design(3, CovariatePosition(a.layout, 2)), 19.0 - a.st.records.covariateMeans[2]);
}

TEST(Design, RecordCountsOnTheAnimalDiagonalsAndTheirCrossPosition) {
  const Assembled a = Assemble(7, 6, 4, {3, 3}, 2, kRichData);
  const EquationLayout& l = a.layout;
  // Records per animal in kRichData, indexed from 1: animal 1 has 2, animal 2 has 1, animal 3 has
  // 3, animal 4 has 1.
  const std::int32_t records[5] = {0, 2, 1, 3, 1};
  for (int animal = 1; animal <= 4; ++animal) {
    const int p = AdditivePosition(l, animal), q = PermanentPosition(l, animal);
    EXPECT_EQ(a.st.mme.c(p, p), records[animal]) << "animal " << animal;
    EXPECT_EQ(a.st.mme.c(q, q), records[animal]);
    // The additive and permanent incidence of a record point at the same animal, so their cross
    // entry equals the animal's record count too.
    EXPECT_EQ(a.st.mme.c(p, q), records[animal]);
    EXPECT_EQ(a.st.mme.c(q, p), records[animal]);
    // Permanent environmental rows are copies of the additive rows.
    for (int j = 1; j <= l.nfixcol; ++j) EXPECT_EQ(a.st.mme.c(q, j), a.st.mme.c(p, j));
    EXPECT_EQ(a.st.mme.r[q], a.st.mme.r[p]);
  }
  EXPECT_EQ(a.st.mme.r[AdditivePosition(l, 3)], 12.4 + 10.8 + 11.1);
  // Animals 5 and 6 have no records: empty rows, columns and right-hand side.
  for (int animal = 5; animal <= 6; ++animal) {
    const int p = AdditivePosition(l, animal);
    EXPECT_EQ(a.st.mme.r[p], 0.0);
    for (int j = 1; j <= l.neq; ++j) {
      EXPECT_EQ(a.st.mme.c(p, j), 0.0);
      EXPECT_EQ(a.st.mme.c(j, p), 0.0);
    }
  }
}

TEST(Design, ACovariateWithOneValueGivesAnEmptyEquation) {
  // With one covariate value, every centred value is zero, so the covariate's row and right-hand
  // side carry nothing.
  const Assembled a = Assemble(3, 3, 3, {}, 1, "1 4.5 10\n2 4.5 11\n3 4.5 12\n");
  const int k = CovariatePosition(a.layout, 1);
  EXPECT_EQ(a.st.mme.r[k], 0.0);
  for (int j = 1; j <= a.layout.neq; ++j) EXPECT_EQ(a.st.mme.c(k, j), 0.0) << j;
}

// The coding gathered for the residuals visits, record by record and for
// all records at once, the non-zero entries of the dense design row in
// column order: levels inside,
// at the last level, outside and negative; a last level that is no whole
// number; a one-level effect; a random effect; a covariate at its mean.
TEST(Design, GatheredCodingVisitsTheNonZeroEntriesOfTheDesignRow) {
  struct Case {
    const char* name;
    std::vector<double> nlev;
    std::vector<EffectKind> kinds;
    FixedCoding coding;
    std::int32_t ncov;
    std::string data;
  };
  // Effect-1 levels 1, 3, 0, 4 and -1 cover inside, last, outside above and negative. Effect 2
  // also sees 3, above its 2 levels.
  const std::string twoEffects = "1 1 2 3.5 10\n2 3 1 4.0 11\n3 0 2 4.5 12\n1 4 1 4.0 13\n2 -1 3 5.0 14\n";
  const std::vector<Case> cases = {
      {"effect coding", {3, 2}, {}, FixedCoding::kEffect, 1, twoEffects},
      {"reference coding", {3, 2}, {}, FixedCoding::kReference, 1, twoEffects},
      {"random then fixed", {3, 2}, {EffectKind::kRandom}, FixedCoding::kEffect, 1, twoEffects},
      {"last level 3.5, one level", {3.5, 1}, {}, FixedCoding::kEffect, 0, "1 3 1 10\n2 2 1 11\n3 1 1 12\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every record line ends in a newline, so the newline count is the record count.
    const auto lines = std::count(c.data.begin(), c.data.end(), '\n');
    Assembled a;
    a.settings = testing_support::MakeSettings(std::int32_t(lines), 3, 3, c.nlev, c.ncov);
    a.settings.effectKinds = c.kinds;
    const DerivedCounts counts = DeriveCounts(a.settings);
    a.layout = MakeEquationLayout(a.settings, counts, c.coding);
    a.st = CreateDenseStorage(a.settings, counts);
    std::istringstream in(c.data);
    std::ostringstream warnings;
    ReadDataFile(in, "data.txt", a.settings, counts, a.st.records, warnings);
    AssembleEquations(a.settings, a.layout, a.st.records, a.st.design, a.st.mme);
    // Built after AssembleEquations from the same records, so it can be checked against the dense
    // design row.
    const FixedPartCoding coding = MakeFixedPartCoding(a.settings, a.layout, a.st.records);
    // All records at once, effect by effect: each record's own entries in order.
    using Entries = std::vector<std::pair<std::int32_t, double>>;
    // Slot 0 is unused. The range form's callback receives a record index one below the record
    // number, which is why it is stored at t+1.
    std::vector<Entries> together(std::size_t(a.settings.ndata) + 1);
    ForEachNonZeroEffectValue(coding, a.st.records, 1, a.settings.ndata, [&](std::int32_t t, std::int32_t j, double x) {
      together[std::size_t(t) + 1].emplace_back(j, x);
    });
    for (std::int32_t i = 1; i <= a.settings.ndata; ++i) {
      Entries expected, visited;
      // Starting at column 2 skips the mean column, whose entry is 1 for every record; zeros are
      // left out because the visitor skips them.
      for (std::int32_t j = 2; j <= a.layout.nfixcol; ++j) {
        if (a.st.design(i, j) != 0.0) expected.emplace_back(j, a.st.design(i, j));
      }
      ForEachNonZeroEffectValue(coding, a.st.records, i, [&](std::int32_t j, double x) { visited.emplace_back(j, x); });
      EXPECT_EQ(visited, expected) << "record " << i;
      EXPECT_EQ(together[std::size_t(i)], expected) << "record " << i << " among all";
    }
  }
}

}  // namespace
