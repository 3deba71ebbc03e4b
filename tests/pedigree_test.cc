// Reading "pedi.txt" and the inverse relationship matrix.
#include "model/pedigree.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/user_error.h"

namespace {

// Holds the inverse relationship matrix built from one pedigree text, together with every warning
// written while reading it.
struct Built {
  DenseMatrix ainv;
  std::string warnings;
};

// Reads the text as pedi.txt with nped animals and builds the matrix; a UserError thrown while
// reading or building reaches the caller unchanged, which the error tests rely on.
Built Build(std::int32_t nped, const std::string& text) {
  std::istringstream in(text);
  std::ostringstream warnings;
  // The matrix is sized nped by nped before the build fills it; the warnings are copied in only
  // once reading has finished.
  Built b{MakeDenseMatrix(nped, nped), ""};
  BuildInverseRelationship(ReadPedigree(in, "pedi.txt", nped, warnings), b.ainv);
  b.warnings = warnings.str();
  return b;
}

void ExpectMatrix(const DenseMatrix& m, const std::vector<std::vector<double>>& expected) {
  // Stops the test before any element is read when the size differs. The matrix is indexed from 1,
  // so expected[i][j] is compared with m(i + 1, j + 1).
  ASSERT_EQ(m.rows, std::int64_t(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i)
    for (std::size_t j = 0; j < expected.size(); ++j)
      EXPECT_EQ(m(i + 1, j + 1), expected[i][j]) << "A(" << i + 1 << "," << j + 1 << ")";
}

TEST(Pedigree, TwoFoundersAndTheirOffspring) {
  const Built b = Build(3, "1 0 0\n2 0 0\n3 1 2\n");
  // Founders add 1 to their diagonal. Offspring 3 of two known parents adds 2 to A(3,3), -1 to
  // A(3,1) and A(3,2), and 0.5 to each of the four parent cells, giving 1.5 and 0.5.
  ExpectMatrix(b.ainv, {{1.5, 0.5, -1.0}, {0.5, 1.5, -1.0}, {-1.0, -1.0, 2.0}});
  EXPECT_EQ(b.warnings, "");
}

TEST(Pedigree, FoundersGiveTheIdentity) {
  // The records are out of numeric order, yet each founder's 1 lands on the diagonal of its own
  // number.
  const Built b = Build(4, "3 0 0\n1 0 0\n4 0 0\n2 0 0\n");
  ExpectMatrix(b.ainv, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
}

TEST(Pedigree, RecordOrderDoesNotMatter) {
  const std::string records[] = {"1 0 0", "2 0 0", "3 1 2", "4 0 0", "5 3 4", "6 3 4"};
  std::string forward, backward;
  for (int i = 0; i < 6; ++i) forward += records[i] + "\n";
  for (int i = 5; i >= 0; --i) backward += records[i] + "\n";
  const Built a = Build(6, forward);
  const Built b = Build(6, backward);
  // The whole value arrays must match exactly, not just within a tolerance.
  EXPECT_EQ(a.ainv.values, b.ainv.values);
  // A(3,3) is 3: 2 as the offspring of two known parents, plus 0.5 as a parent of 5 and again of
  // 6, whose other parent is 4.
  EXPECT_EQ(a.ainv(3, 3), 1.5 + 2.0 * 0.5 + 0.5);  // offspring once, parent of two
}

TEST(Pedigree, RecordsOverTwoLinesAndExtraColumnsReadAsOne) {
  const Built a = Build(3, "1 0 0\n2 0 0\n3 1 2\n");
  // Fields split on spaces, commas or line ends, and a record may continue on the next line.
  // Whatever follows a record's third field on its line (1999 remark, the 7) is skipped, and so
  // are the lines after the last record (9 9 9).
  const Built b = Build(3, "1 0 0 1999 remark\n2\n0 0\n3,1,\n2, 7\n9 9 9\n");
  EXPECT_EQ(a.ainv.values, b.ainv.values);
}

TEST(Pedigree, ARepeatedAnimalAddsUpAndIsWarnedWithTheOneLeftOut) {
  const Built b = Build(4, "1 0 0\n1 0 0\n3 1 4\n4 0 0\n");
  // Each of animal 1's two records adds 1, and it gains 0.5 as the sire of 3: 2.5 in all.
  EXPECT_EQ(b.ainv(1, 1), 2.0 + 0.5);
  // Animal 2 has no record, so nothing is added to its diagonal.
  EXPECT_EQ(b.ainv(2, 2), 0.0);
  EXPECT_EQ(b.warnings,
            "warning: pedi.txt: 1 animal listed more than once (the contributions of all their records are added): 1\n"
            "warning: pedi.txt: 1 animal without a record of their own (treated as having none): 2\n");
}

// Zero animals and an empty file give an empty matrix and no error.
TEST(Pedigree, NoAnimalsReadsNothing) {
  const Built b = Build(0, "");
  EXPECT_EQ(b.ainv.rows, 0);
}

struct PedigreeErrorCase {
  const char* name;
  const char* text;
  const char* message;
};

// gtest prints a parameter through PrintTo, so a failing case shows its name.
void PrintTo(const PedigreeErrorCase& c, std::ostream* os) { *os << c.name; }

class PedigreeError : public ::testing::TestWithParam<PedigreeErrorCase> {};

TEST_P(PedigreeError, NamesFileLineRecordFieldAndValue) {
  try {
    Build(3, GetParam().text);
    // Reached only when Build throws nothing; FAIL ends the test.
    FAIL() << "no error";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, PedigreeError,
    ::testing::Values(
        PedigreeErrorCase{"animal_above_nped", "1 0 0\n4 0 0\n",
                          "pedi.txt:2: record 2: the animal 4 is outside 1 .. 3 (animals are numbered 1 to 3)"},
        PedigreeErrorCase{"animal_zero", "0 0 0\n",
                          "pedi.txt:1: record 1: the animal 0 is outside 1 .. 3 (animals are numbered 1 to 3)"},
        PedigreeErrorCase{"negative_sire", "1 0 0\n2 0 0\n3 -1 2\n",
                          "pedi.txt:3: record 3: the sire -1 of animal 3 is outside 0 .. 3 (0 = unknown)"},
        PedigreeErrorCase{"sire_on_a_line_of_its_own", "1 0 0\n2 0 0\n3\n7\n1\n",
                          "pedi.txt:4: record 3: the sire 7 of animal 3 is outside 0 .. 3 (0 = unknown)"},
        PedigreeErrorCase{"dam_above_nped", "1 0 0\n2 0 0\n3 1\n4\n",
                          "pedi.txt:4: record 3: the dam 4 of animal 3 is outside 0 .. 3 (0 = unknown)"},
        PedigreeErrorCase{"only_the_sire_known", "1 0 0\n2 0 0\n3 1 0\n",
                          "pedi.txt:3: record 3: animal 3 has only one known parent (sire 1, dam 0); give both parents "
                          "or neither (repgibbs-prep replaces a missing parent by a founder)"},
        PedigreeErrorCase{"only_the_dam_known", "1 0 0\n2 0 2\n",
                          "pedi.txt:2: record 2: animal 2 has only one known parent (sire 0, dam 2); give both parents "
                          "or neither (repgibbs-prep replaces a missing parent by a founder)"},
        PedigreeErrorCase{"own_sire", "1 0 0\n2 2 1\n",
                          "pedi.txt:2: record 2: animal 2 is its own sire; give its true parents, or 0 0 when they "
                          "are unknown"},
        PedigreeErrorCase{"own_sire_and_dam", "1 0 0\n2 2 2\n",
                          "pedi.txt:2: record 2: animal 2 is its own sire and dam; give its true parents, or 0 0 when "
                          "they are unknown"},
        PedigreeErrorCase{"same_sire_and_dam", "1 0 0\n2 0 0\n3 1 1\n",
                          "pedi.txt:3: record 3: animal 3 has the same animal, 1, as sire and dam; give two different "
                          "parents, or 0 0 when they are unknown"},
        PedigreeErrorCase{"own_grandparent", "1 3 2\n2 0 0\n3 1 2\n",
                          "pedi.txt:1: record 1: animal 1 is its own ancestor (offspring -> parent: 1 -> 3 -> 1; "
                          "lines 1, 3); correct the parents on one of these lines"},
        PedigreeErrorCase{"fewer_records_than_animals", "1 0 0\n2 0 0\n",
                          "pedi.txt: expected the animal of record 3 (a whole number), found the end of the file after "
                          "line 2"},
        PedigreeErrorCase{"letter_for_a_parent", "1 0 0\n2 x 0\n",
                          "pedi.txt:2: expected the sire of record 2 (a whole number), found 'x'"},
        PedigreeErrorCase{"animal_with_a_fraction", "1.0 0 0\n",
                          "pedi.txt:1: expected the animal of record 1 (a whole number), found '1.0'"}),
    [](const ::testing::TestParamInfo<PedigreeErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
