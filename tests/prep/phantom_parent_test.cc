// A phantom founder in place of an unknown parent must leave every
// relationship among the real animals exactly as the one-known-parent rule
// gives it. Shown with the relationship matrix A built by the tabular
// method both ways, and with the inverse the program builds from the
// completed pedigree (both parents known: 2, -1, -1, 0.5, ...).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "pedigree_numbering.h"
#include "pedigree_reader.h"
#include "prep_test_support.h"
#include "record_reader.h"

namespace prep {
namespace {

using Matrix = std::vector<std::vector<double>>;

// Tabular method; parents are indexes into the same arrays, -1 = unknown
// (an unknown parent adds nothing). Any order of animals is accepted.
Matrix TabularRelationships(const std::vector<int>& sire, const std::vector<int>& dam) {
  const std::size_t n = sire.size();
  std::vector<int> order;
  std::vector<char> placed(n, 0);
  std::function<void(int)> place = [&](int i) {
    if (i < 0 || placed[i]) return;
    placed[i] = 1;
    place(sire[i]);
    place(dam[i]);
    order.push_back(i);
  };
  for (std::size_t i = 0; i < n; ++i) place(static_cast<int>(i));
  Matrix a(n, std::vector<double>(n, 0.0));
  auto at = [&](int i, int j) { return i < 0 || j < 0 ? 0.0 : a[i][j]; };
  for (std::size_t k = 0; k < n; ++k) {
    const int i = order[k];
    a[i][i] = 1.0 + 0.5 * at(sire[i], dam[i]);
    for (std::size_t m = 0; m < k; ++m) {
      const int j = order[m];
      a[i][j] = a[j][i] = 0.5 * (at(sire[i], j) + at(dam[i], j));
    }
  }
  return a;
}

struct PreparedPedigree {
  AnimalRegister animals;
  NumberedPedigree numbered;
};

PreparedPedigree Prepare(const std::string& pedigree, const std::string& records) {
  TempDir dir;
  PrepSettings settings = BasicSettings(dir);
  WriteFile(settings.pedigreePath, pedigree);
  WriteFile(settings.dataPath, records);
  PreparedPedigree out;
  Diagnostics diag;
  ReadPedigree(ReadTextFile(settings.pedigreePath), settings, out.animals, diag);
  RecordSet set;
  ReadRecords(ReadTextFile(settings.dataPath), settings, out.animals, set, diag);
  out.numbered = NumberPedigree(out.animals, set.recordedAnimals, settings.dataPath, diag);
  CheckCycles(out.animals, out.numbered, settings.pedigreePath, diag);
  EXPECT_FALSE(HasErrors(diag)) << FormatDiagnostics(diag);
  return out;
}

// A of the program's pedigree (phantoms included), by program number - 1.
Matrix CompletedRelationships(const NumberedPedigree& ped) {
  std::vector<int> sire, dam;
  for (std::size_t k = 0; k < ped.nped(); ++k) {
    EXPECT_EQ(ped.sire[k] == 0, ped.dam[k] == 0) << "animal " << k + 1 << " has one parent";
    sire.push_back(static_cast<int>(ped.sire[k]) - 1);
    dam.push_back(static_cast<int>(ped.dam[k]) - 1);
  }
  return TabularRelationships(sire, dam);
}

// A of the breeder's pedigree as written, one known parent left as it is;
// by register index.
Matrix OneParentRelationships(const AnimalRegister& animals) {
  std::vector<int> sire, dam;
  for (const auto& info : animals.info) {
    sire.push_back(info.sire == kNoAnimal ? -1 : static_cast<int>(info.sire));
    dam.push_back(info.dam == kNoAnimal ? -1 : static_cast<int>(info.dam));
  }
  return TabularRelationships(sire, dam);
}

const char* kRecords = "animal,herd,age,y\nR,1,3,10\nT,1,4,11\nX,2,5,12\nW,2,6,13\n";

TEST(PhantomParents, KeepRelationshipsOfTheOneParentRuleIncludingInbreeding) {
  // Y and Z have one known parent each; Q is inbred (W and X are related
  // through S1 and D1); R and T descend from Q, T with an unknown sire.
  const std::string pedigree =
      "animal,sire,dam\n"
      "X,S1,D1\nY,S1,NA\nZ,0,D1\nW,Y,Z\nQ,W,X\nR,Y,Q\nT,.,Q\n";
  PreparedPedigree p = Prepare(pedigree, kRecords);
  ASSERT_EQ(p.numbered.phantoms.size(), 3u);

  const Matrix expected = OneParentRelationships(p.animals);
  const Matrix completed = CompletedRelationships(p.numbered);
  EXPECT_GT(expected[FindAnimal(p.animals, "Q")][FindAnimal(p.animals, "Q")], 1.0)
      << "the example must include inbreeding";
  for (std::size_t i = 0; i < p.animals.ids.size(); ++i)
    for (std::size_t j = 0; j < p.animals.ids.size(); ++j) {
      const std::uint32_t ni = p.numbered.numberOf[i], nj = p.numbered.numberOf[j];
      ASSERT_NE(ni, 0u);
      ASSERT_NE(nj, 0u);
      EXPECT_DOUBLE_EQ(completed[ni - 1][nj - 1], expected[i][j]) << p.animals.ids[i] << " with " << p.animals.ids[j];
    }
}

TEST(PhantomParents, CompletedPedigreeInverseByTheBothParentsRuleInvertsA) {
  // No inbreeding here, so the rule without inbreeding is exact.
  const std::string pedigree = "animal,sire,dam\nX,S1,D1\nY,S1,NA\nZ,0,D1\nW,Y,Z\nT,.,X\nR,W,Z2\n";
  PreparedPedigree p = Prepare(pedigree, kRecords);
  const NumberedPedigree& ped = p.numbered;
  const std::size_t n = ped.nped();
  Matrix inverse(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    if (ped.sire[i] == 0) {
      inverse[i][i] += 1.0;
      continue;
    }
    const std::size_t parents[2] = {ped.sire[i] - 1, ped.dam[i] - 1};
    inverse[i][i] += 2.0;
    for (std::size_t a : parents) {
      inverse[i][a] -= 1.0;
      inverse[a][i] -= 1.0;
      for (std::size_t b : parents) inverse[a][b] += 0.5;
    }
  }
  const Matrix a = CompletedRelationships(ped);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      double product = 0.0;
      for (std::size_t k = 0; k < n; ++k) product += inverse[i][k] * a[k][j];
      EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-12) << i + 1 << "," << j + 1;
    }
}

}  // namespace
}  // namespace prep
