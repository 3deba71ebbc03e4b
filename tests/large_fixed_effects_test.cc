// Herd-book shaped models for the sparse engine's fixed-by-fixed block: many
// crossed levels (herd-year-seasons x parities x covariates), nested effects
// whose levels share no record, last levels with and without records,
// elements that cancel to exactly zero, covariate values equal to their mean.
// The sparse engine must give the dense engine's chain to the last bit and
// the same working coefficients, element by element.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "driver/run.h"
#include "formats/answers_file.h"
#include "model/equation_layout.h"
#include "model/load_model.h"
#include "model/sparse_assembly.h"
#include "model/storage.h"
#include "report/solutions_file.h"
#include "sampler/dense_engine.h"
#include "sampler/sparse_engine.h"
#include "tests/test_random.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

// How a record's level of an effect is chosen.
enum class LevelRule {
  kUniform,       // any level, now and then one out of range
  kParity,        // the animal's k-th record has level min(k, levels)
  kByAnimal,      // fixed per animal: (animal - 1) % levels + 1
  kNoLastLevel,   // any level but the last: the effect's own block is diagonal
  kNestedInFirst  // levels split in two halves that follow the first effect's halves
};

struct Effect {
  int levels;
  LevelRule rule;
};

struct HerdBookShape {
  const char* name;
  unsigned seed;
  int nped, nanimdata, recordsPerAnimal;
  std::vector<Effect> effects;
  int ncov;  // the first covariate takes -1, 0, 1 in turn (mean exactly 0)
};

void PrintTo(const HerdBookShape& shape, std::ostream* os) { *os << shape.name; }

struct Files {
  std::string data, pedigree, answers;
};

Files Generate(const HerdBookShape& shape) {
  TestRandom rng{shape.seed};
  auto uniform = [&](int lo, int hi) { return UniformInt(rng, lo, hi); };
  const auto normal = [](TestRandom& random) { return NearNormal(random); };
  std::ostringstream pedi;
  for (int a = shape.nped; a > shape.nanimdata; --a) pedi << a << " 0 0\n";
  for (int a = 1; a <= shape.nanimdata; ++a) {
    if (a % 5 == 0) {
      pedi << a << " 0 0\n";
    } else {
      // Two different parents (an animal cannot be both).
      const int sire = uniform(shape.nanimdata + 1, shape.nped);
      int dam = uniform(shape.nanimdata + 1, shape.nped - 1);
      if (dam >= sire) ++dam;
      pedi << a << ' ' << sire << ' ' << dam << '\n';
    }
  }
  std::ostringstream data;
  int ndata = 0;
  for (int a = 1; a <= shape.nanimdata; ++a) {
    for (int k = 1; k <= shape.recordsPerAnimal; ++k) {
      ++ndata;
      data << a;
      int firstLevel = 1;
      for (std::size_t e = 0; e < shape.effects.size(); ++e) {
        const int n = shape.effects[e].levels;
        int level = 1;
        switch (shape.effects[e].rule) {
          case LevelRule::kUniform: {
            const int draw = uniform(0, 40);
            level = draw == 0 ? 0 : draw == 1 ? n + 1 : uniform(1, n);
            break;
          }
          case LevelRule::kParity:
            level = std::min(k, n);
            break;
          case LevelRule::kByAnimal:
            level = (a - 1) % n + 1;
            break;
          case LevelRule::kNoLastLevel:
            level = uniform(1, std::max(1, n - 1));
            break;
          case LevelRule::kNestedInFirst: {
            const int half = n / 2;
            level = 2 * firstLevel <= shape.effects[0].levels ? uniform(1, half) : uniform(half + 1, n);
            break;
          }
        }
        if (e == 0) firstLevel = level;
        data << ' ' << level;
      }
      for (int c = 0; c < shape.ncov; ++c) {
        if (c == 0) {
          data << ' ' << (ndata % 3) - 1;
        } else {
          data << ' ' << 100.0 + 10.0 * normal(rng);
        }
      }
      data << ' ' << 30.0 + 2.0 * normal(rng) << '\n';
    }
  }
  DialogueAnswers answers;
  answers.ndata = ndata;
  answers.nped = shape.nped;
  answers.nanimdata = shape.nanimdata;
  for (const Effect& e : shape.effects) answers.levels.push_back(e.levels);
  answers.ncov = shape.ncov;
  answers.seed = shape.seed;
  answers.chain = ChainAnswers{40, 10, 2};
  return {data.str(), pedi.str(), AnswersText(answers)};
}

// Records per animal are a multiple of 3 so that the first covariate's mean
// is exactly 0 and its middle value codes to a design entry of 0.
const HerdBookShape kShapes[] = {
    {"HerdYearSeasonByParityByTwoCovariates",
     21,
     420,
     300,
     6,
     {{300, LevelRule::kUniform}, {6, LevelRule::kParity}},
     2},
    {"NestedEffectsShareNoRecord",
     22,
     200,
     150,
     3,
     {{40, LevelRule::kUniform}, {30, LevelRule::kNestedInFirst}, {25, LevelRule::kByAnimal}},
     1},
    {"LastLevelWithoutRecords",
     23,
     160,
     120,
     3,
     {{50, LevelRule::kNoLastLevel}, {4, LevelRule::kParity}, {60, LevelRule::kUniform}},
     2},
    {"EveryLevelCountEqualCancelsTheMeanRow", 24, 90, 60, 3, {{20, LevelRule::kByAnimal}, {3, LevelRule::kParity}}, 1},
};

EngineRun RunEngine(const Files& files, EngineKind engine) {
  return testing_support::RunEngine(files.data, files.pedigree, files.answers, engine);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The model as the program reads it, before any equation is built.
LoadedModel Load(const Files& files) {
  return testing_support::LoadModelText(files.answers, files.data, files.pedigree);
}

class HerdBookModels : public ::testing::TestWithParam<HerdBookShape> {};

TEST_P(HerdBookModels, SparseRunIsTheDenseRunToTheLastBit) {
  const Files files = Generate(GetParam());
  const EngineRun dense = RunEngine(files, EngineKind::kDense);
  const EngineRun sparse = RunEngine(files, EngineKind::kSparse);
  ASSERT_EQ(dense.status, 0) << dense.err;
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  EXPECT_EQ(dense.results, sparse.results);
  EXPECT_EQ(dense.solutions, sparse.solutions);
  EXPECT_EQ(dense.console, sparse.console);
  EXPECT_EQ(dense.err, sparse.err);
  EXPECT_TRUE(SameBits(dense.diagnostics.meanVE, sparse.diagnostics.meanVE));
  EXPECT_TRUE(SameBits(dense.diagnostics.meanVA, sparse.diagnostics.meanVA));
  EXPECT_TRUE(SameBits(dense.diagnostics.meanVPe, sparse.diagnostics.meanVPe));
  EXPECT_TRUE(SameBits(dense.diagnostics.finalSeedState, sparse.diagnostics.finalSeedState));
}

TEST_P(HerdBookModels, WorkingCoefficientsAgreeElementByElement) {
  const LoadedModel m = Load(Generate(GetParam()));
  const EquationLayout& layout = m.layout;
  DenseStorage dense = AssembleDenseStorage(m);
  SparseModel sparseModel = MakeSparseModel(m);
  const std::vector<double>& rhs = sparseModel.rhs;
  const SparseEngine& sparse = sparseModel.engine;

  const DenseEngine engine = MakeDenseEngine(layout, dense);
  DenseChain denseChain = MakeChainView(engine);
  RebuildWorkingCoefficients(denseChain, 1.7, 0.3);
  SparseChain chain{&sparse};
  RebuildWorkingCoefficients(chain, 1.7, 0.3);
  std::int64_t zeroFixedElements = 0;
  for (int i = 1; i <= layout.neq; ++i) {
    for (int j = 1; j <= layout.neq; ++j) {
      const double w = denseChain.working(i, j);
      ASSERT_TRUE(SameBits(w == 0.0 ? 0.0 : w, WorkingElement(chain, i, j)))
          << "W(" << i << ", " << j << ") " << w << " " << WorkingElement(chain, i, j);
      if (i <= layout.nfixcol && j <= layout.nfixcol && w == 0.0) ++zeroFixedElements;
    }
    ASSERT_TRUE(SameBits(dense.mme.r[i], rhs[i])) << "r(" << i << ")";
  }
  // The shapes are meant to have levels that share no record.
  EXPECT_GT(zeroFixedElements, 0);
  // The numerators at a state away from zero, for every row.
  std::vector<double> b = MakeVector(layout.neq);
  TestRandom rng{GetParam().seed};
  for (double& x : b) x = NearNormal(rng);
  for (int i = 1; i <= layout.neq; ++i) {
    ASSERT_TRUE(SameBits(ConditionalNumerator(denseChain, dense.mme.r, b, i), ConditionalNumerator(chain, rhs, b, i)))
        << "row " << i;
  }
}

// The animals are split into parts built side by side: one part or seven,
// the rows hold the same entries and every element the same bits.
TEST_P(HerdBookModels, EquationsAreTheSameWhateverTheNumberOfParts) {
  const LoadedModel m = Load(Generate(GetParam()));
  const SparseEquations one = AssembleSparseEquations(m, {}, nullptr, 1);
  const SparseEquations seven = AssembleSparseEquations(m, {}, nullptr, 7);
  EXPECT_EQ(one.rows.start, seven.rows.start);
  EXPECT_EQ(one.rows.column, seven.rows.column);
  const auto bits = [](const auto& values) {
    std::vector<std::uint64_t> out;
    for (const double v : values) out.push_back(std::bit_cast<std::uint64_t>(v));
    return out;
  };
  EXPECT_EQ(bits(one.rows.value), bits(seven.rows.value));
  EXPECT_EQ(bits(one.r), bits(seven.r));
  EXPECT_EQ(bits(one.dataDiagonal), bits(seven.dataDiagonal));
  EXPECT_EQ(bits(one.inverseDiagonal), bits(seven.inverseDiagonal));
}

// The memory check before reading the files and before the rows are
// stored refuses only what cannot fit: its figure is never above what the
// run then holds.
TEST_P(HerdBookModels, MemoryFloorIsNoMoreThanWhatTheRunHolds) {
  const LoadedModel m = Load(Generate(GetParam()));
  const RunSettings& settings = m.settings;
  const DerivedCounts& counts = m.counts;
  std::int64_t counted = -1;
  const SparseModel sparse = MakeSparseModel(m, {}, [&](std::int64_t entries) { counted = entries; });
  const SparseEngine& e = sparse.engine;
  EXPECT_EQ(counted, EntryCount(e.working));
  const std::vector<double> solution = MakeVector(counts.neq), report = MakeVector(counts.nrep);
  const SolutionMoments moments = MakeSolutionMoments(counts.neq);

  auto bytes = [](const auto& v) { return double(v.capacity() * sizeof(v[0])); };
  auto rows = [&](const SparseRows& m) { return bytes(m.start) + bytes(m.column) + bytes(m.value); };
  const double held = DataRecordsBytes(settings) + rows(e.working) + bytes(e.dataDiagonal) + bytes(e.inverseDiagonal) +
                      bytes(e.levelFirst) + bytes(e.levelLast) + bytes(e.levelValue) + bytes(e.levelSplit) +
                      bytes(sparse.rhs) + bytes(solution) + bytes(report) + bytes(moments.mean) + bytes(moments.m2);
  EXPECT_LE(SparseStorageFloorBytes(settings, counts), SparseStorageFloorBytes(settings, counts, counted));
  EXPECT_LE(SparseStorageFloorBytes(settings, counts, counted), held);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HerdBookModels, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixed part is no longer held as a square: 25 000 fixed equations run.
TEST(LargeFixedEffects, TwentyFiveThousandLevelsRun) {
  const int nanimdata = 5000, nped = 5000, levels = 25000;
  std::ostringstream pedi, data;
  for (int a = 1; a <= nped; ++a) pedi << a << " 0 0\n";
  int ndata = 0;
  for (int a = 1; a <= nanimdata; ++a) {
    for (int k = 0; k < 5; ++k, ++ndata)
      data << a << ' ' << ndata % (levels - 1) + 1 << ' ' << 10 + (a * 7 + k) % 13 << '\n';
  }
  const TempDir scratch("levels25k");
  const fs::path& dir = scratch.path;
  WriteFile(dir / "data.txt", data.str());
  WriteFile(dir / "pedi.txt", pedi.str());
  const std::string answers = std::to_string(ndata) + "\n" + std::to_string(nped) + "\n" + std::to_string(nanimdata) +
                              "\n1\n" + std::to_string(levels) + "\n0\n2\n1\n2\n0\n1\n\n";
  const ProgramRun run = RunBinary(dir, answers);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // The records use levels 1 .. 24999: the last one is warned about.
  EXPECT_EQ(run.err,
            "warning: data.txt: fixed effect 1: level 25000 of 1 .. 25000 has no record, so the overall mean and the "
            "levels of this effect are not identified and the chain drifts; renumber the levels that occur as 1 .. n "
            "without gaps and answer n (repgibbs-prep does this)\n" +
                std::string(kRecommendedNote));
  const std::string results = ReadFile(dir / "Results.txt");
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 3);  // header and two samples
}

}  // namespace
