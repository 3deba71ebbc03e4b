// The sparse engine must reproduce the dense engine's chain to the last bit.
// Generated models (pedigrees in any order with founders and full-sib
// families, repeated records, one-level effects, levels out of range,
// covariates) are run through both engines: whole runs compare their files
// and console byte for byte, and a sweep-by-sweep comparison names the first
// sweep and position whose bits differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "driver/run.h"
#include "formats/answers_file.h"
#include "model/data_file.h"
#include "model/design.h"
#include "model/equation_layout.h"
#include "model/pedigree.h"
#include "model/sparse_assembly.h"
#include "model/storage.h"
#include "sampler/chain.h"
#include "sampler/dense_engine.h"
#include "sampler/sparse_engine.h"
#include "tests/test_random.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

struct ModelShape {
  unsigned seed;
  int nped;
  int nanimdata;
  std::vector<int> levels;  // levels of each fixed effect
  int ncov;
  int chainLength, burnIn, lag;  // all 0: answer 2, the default chain of 60 000 sweeps
};

struct GeneratedModel {
  std::string data, pedigree, answers;
};

// A random model that obeys the input rules: animals with records are
// 1 .. nanimdata, every pedigree animal has one record, both parents or none,
// listed in shuffled order.
GeneratedModel Generate(const ModelShape& shape) {
  TestRandom rng{shape.seed};
  auto uniform = [&](int lo, int hi) { return UniformInt(rng, lo, hi); };
  // Two different parents from lo .. hi (an animal cannot be both).
  auto parents = [&](int a, int lo, int hi) {
    const int sire = uniform(lo, hi);
    int dam = uniform(lo, hi - 1);
    if (dam >= sire) ++dam;
    return std::array<int, 3>{a, sire, dam};
  };
  const auto normal = [](TestRandom& random) { return NearNormal(random); };
  // Ancestors (numbers above nanimdata) are founders or children of earlier
  // ancestors; animals with records descend from ancestors.
  std::vector<std::array<int, 3>> ped;
  const int founders = std::max(3, (shape.nped - shape.nanimdata) / 2);
  for (int a = shape.nanimdata + 1; a <= shape.nped; ++a) {
    const bool founder = a <= shape.nanimdata + founders;
    if (founder) {
      ped.push_back({a, 0, 0});
    } else {
      ped.push_back(parents(a, shape.nanimdata + 1, a - 1));
    }
  }
  // Without ancestors, animals with records descend from lower-numbered ones.
  const bool ancestors = shape.nped > shape.nanimdata;
  for (int a = 1; a <= shape.nanimdata; ++a) {
    if (uniform(0, 4) == 0 || (!ancestors && a < 3)) {
      ped.push_back({a, 0, 0});
    } else if (ancestors) {
      ped.push_back(parents(a, shape.nanimdata + 1, shape.nped));
    } else {
      ped.push_back(parents(a, 1, a - 1));
    }
  }
  Shuffle(ped, rng);
  std::ostringstream pedi;
  for (const auto& r : ped) pedi << r[0] << ' ' << r[1] << ' ' << r[2] << '\n';

  std::ostringstream data;
  int ndata = 0;
  for (int a = 1; a <= shape.nanimdata; ++a) {
    const double animalEffect = normal(rng);
    const int records = uniform(1, 4);
    for (int k = 0; k < records; ++k) {
      ++ndata;
      data << a;
      for (int levels : shape.levels) {
        // Mostly valid levels; now and then one out of range (0 or nlev + 1).
        const int draw = uniform(0, 20);
        const int level = draw == 0 ? 0 : draw == 1 ? levels + 1 : uniform(1, levels);
        data << ' ' << level;
      }
      for (int c = 0; c < shape.ncov; ++c) data << ' ' << 20.0 + 5.0 * normal(rng);
      data << ' ' << 50.0 + animalEffect + 1.5 * normal(rng) << '\n';
    }
  }
  DialogueAnswers answers;
  answers.ndata = ndata;
  answers.nped = shape.nped;
  answers.nanimdata = shape.nanimdata;
  answers.levels.assign(shape.levels.begin(), shape.levels.end());
  answers.ncov = shape.ncov;
  answers.seed = shape.seed;
  if (shape.lag != 0) answers.chain = ChainAnswers{shape.chainLength, shape.burnIn, shape.lag};
  return {data.str(), pedi.str(), AnswersText(answers)};
}

const ModelShape kShapes[] = {
    {11, 40, 25, {3}, 1, 200, 50, 10},       {12, 80, 50, {1, 4, 7}, 2, 150, 37, 5}, {13, 30, 30, {}, 0, 60, 0, 3},
    {14, 120, 70, {12, 2}, 1, 100, 100, 10}, {15, 25, 10, {5}, 3, 41, 13, 4},        {16, 12, 8, {2}, 1, 0, 0, 0},
};

EngineRun RunEngine(const GeneratedModel& model, EngineKind engine, FixedCoding coding = FixedCoding::kEffect) {
  return testing_support::RunEngine(model.data, model.pedigree, model.answers, engine, coding);
}

// The same model with every level in range (reference coding refuses
// others): a level out of range becomes level 1.
GeneratedModel LevelsInRange(GeneratedModel model, const ModelShape& shape) {
  std::istringstream in(model.data);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string animal;
    fields >> animal;
    out << animal;
    for (int levels : shape.levels) {
      int level = 0;
      fields >> level;
      out << ' ' << (level >= 1 && level <= levels ? level : 1);
    }
    std::string rest;
    std::getline(fields, rest);
    out << rest << '\n';
  }
  model.data = out.str();
  return model;
}

class EnginesAgree : public ::testing::TestWithParam<ModelShape> {};

TEST_P(EnginesAgree, WholeRunsGiveIdenticalFilesAndConsole) {
  const GeneratedModel model = Generate(GetParam());
  const EngineRun dense = RunEngine(model, EngineKind::kDense);
  const EngineRun sparse = RunEngine(model, EngineKind::kSparse);
  ASSERT_EQ(dense.status, 0) << dense.err;
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  EXPECT_EQ(dense.results, sparse.results);
  EXPECT_EQ(dense.console, sparse.console);
  if (GetParam().lag == 0) {  // the default chain: a header and 5 000 saved samples
    EXPECT_EQ(std::count(dense.results.begin(), dense.results.end(), '\n'), 5001);
  }
  EXPECT_EQ(dense.err, sparse.err);
}

TEST_P(EnginesAgree, WholeRunsWithReferenceCodingGiveIdenticalFilesAndConsole) {
  if (GetParam().lag == 0) GTEST_SKIP() << "the default chain once is enough";
  const GeneratedModel model = LevelsInRange(Generate(GetParam()), GetParam());
  const EngineRun dense = RunEngine(model, EngineKind::kDense, FixedCoding::kReference);
  const EngineRun sparse = RunEngine(model, EngineKind::kSparse, FixedCoding::kReference);
  ASSERT_EQ(dense.status, 0) << dense.err;
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  EXPECT_EQ(dense.results, sparse.results);
  EXPECT_EQ(dense.console, sparse.console);
  EXPECT_EQ(dense.err, sparse.err);
  // Another parameterisation of the same model: another chain.
  if (!GetParam().levels.empty()) {
    EXPECT_NE(sparse.console, RunEngine(model, EngineKind::kSparse).console);
  }
}

INSTANTIATE_TEST_SUITE_P(GeneratedModels, EnginesAgree, ::testing::ValuesIn(kShapes));

bool SameBits(double a, double b);

// Random effects (one, two, and one beside fixed effects, with and without a
// prior, with every sampler, with either coding of the fixed effects): the engines give the same files and console,
// and the same posterior means and generator state to the bit.
TEST(EnginesAgree, WithRandomEffectsToTheBit) {
  struct Case {
    std::size_t shape;
    std::vector<std::int32_t> random;
    std::vector<const char*> priors;
    SamplerKind sampler;
    FixedCoding coding = FixedCoding::kEffect;
  };
  const Case cases[] = {
      {0, {1}, {}, SamplerKind::kSingleSite},
      {1, {2, 3}, {}, SamplerKind::kSingleSite},
      {1, {1, 3}, {"Vef1=4,0.5"}, SamplerKind::kJoint},
      {3, {1}, {"Vef1=2,1", "VE=3,1"}, SamplerKind::kJointExpanded},
      {4, {1}, {}, SamplerKind::kJointExpanded},
      {1, {2}, {}, SamplerKind::kSingleSite, FixedCoding::kReference},
      {1, {1, 3}, {"Vef1=4,0.5"}, SamplerKind::kJointExpanded, FixedCoding::kReference},
  };
  for (const Case& c : cases) {
    const GeneratedModel generated = Generate(kShapes[c.shape]);
    const GeneratedModel model =
        c.coding == FixedCoding::kReference ? LevelsInRange(generated, kShapes[c.shape]) : generated;
    RunOptions options;
    options.randomEffects = c.random;
    options.sampler = c.sampler;
    options.fixedCoding = c.coding;
    for (const char* prior : c.priors) ASSERT_FALSE(ParsePrior(prior, options.priors));
    const EngineRun dense = testing_support::RunEngine(model.data, model.pedigree, model.answers, EngineKind::kDense, options);
    const EngineRun sparse =
        testing_support::RunEngine(model.data, model.pedigree, model.answers, EngineKind::kSparse, options);
    const std::string what = "shape " + std::to_string(c.shape) + ", random effects " +
                             std::to_string(c.random.size()) + ", " + std::string(FixedCodingName(c.coding)) +
                             " coding";
    ASSERT_EQ(dense.status, 0) << what << dense.err;
    ASSERT_EQ(sparse.status, 0) << what << sparse.err;
    EXPECT_EQ(dense.results, sparse.results) << what;
    EXPECT_EQ(dense.solutions, sparse.solutions) << what;
    EXPECT_EQ(dense.console, sparse.console) << what;
    EXPECT_NE(dense.results.find("VPe" + std::string(9 - std::to_string(c.random[0]).size(), ' ') + "Vef" +
                                 std::to_string(c.random[0])),
              std::string::npos)
        << what << ": " << dense.results.substr(0, 120);
    const RunDiagnostics& d = dense.diagnostics;
    const RunDiagnostics& s = sparse.diagnostics;
    EXPECT_TRUE(SameBits(d.meanVE, s.meanVE) && SameBits(d.meanVA, s.meanVA) && SameBits(d.meanVPe, s.meanVPe) &&
                SameBits(d.finalSeedState, s.finalSeedState))
        << what;
    ASSERT_EQ(d.meanVef.size(), c.random.size()) << what;
    ASSERT_EQ(s.meanVef.size(), c.random.size()) << what;
    for (std::size_t r = 0; r < c.random.size(); ++r) {
      EXPECT_TRUE(SameBits(d.meanVef[r], s.meanVef[r])) << what << ", effect " << c.random[r];
      if (kShapes[c.shape].burnIn < kShapes[c.shape].chainLength) {
        EXPECT_GT(d.meanVef[r], 0.0) << what;
      }
    }
  }
}

// Both engines loaded from the same files, for stepping sweep by sweep.
struct BothEngines {
  LoadedModel model;
  DenseStorage dense;
  SparseModel sparse;
  SparseChain chain{&sparse.engine};  // the ratios of the sparse engine's sweep
};

std::unique_ptr<BothEngines> Load(const GeneratedModel& generated, FixedCoding coding = FixedCoding::kEffect) {
  auto m = std::make_unique<BothEngines>();
  m->model = testing_support::LoadModelText(generated.answers, generated.data, generated.pedigree, coding);
  m->dense = AssembleDenseStorage(m->model);
  m->sparse = MakeSparseModel(m->model);
  return m;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs `sweeps` sweeps with the dense engine and with `sparse`, and returns
// "" when solution, variances and generator state agree bit for bit after
// every sweep, or a description of the first difference.
template <typename Sparse>
std::string FirstDifference(BothEngines& m, Sparse& sparse, int sweeps) {
  const LoadedModel& model = m.model;
  const DenseEngine engine = MakeDenseEngine(model.layout, m.dense);
  DenseChain dense = MakeChainView(engine);
  const ModelInputs denseIn = MakeModelInputs(model.layout, m.dense.mme.r, model.records, model.settings.ndata);
  const ModelInputs sparseIn = MakeModelInputs(model.layout, m.sparse.rhs, model.records, model.settings.ndata);
  std::vector<double> bd = MakeVector(model.layout.neq), bs = MakeVector(model.layout.neq);
  VarianceComponents vd, vs;
  SeedState sd{model.settings.seed}, ss{model.settings.seed};
  SamplerStats stats;
  for (int sweep = 1; sweep <= sweeps; ++sweep) {
    SampleLocationEffects(denseIn, vd, dense, bd, sd, stats);
    SampleLocationEffects(sparseIn, vs, sparse, bs, ss, stats);
    for (int i = 1; i <= model.layout.neq; ++i) {
      if (!SameBits(bd[i], bs[i])) return "sweep " + std::to_string(sweep) + ", position " + std::to_string(i);
    }
    SampleVarianceComponents(denseIn, dense, bd, vd, sd);
    SampleVarianceComponents(sparseIn, sparse, bs, vs, ss);
    if (!SameBits(vd.ve, vs.ve) || !SameBits(vd.va, vs.va) || !SameBits(vd.vpe, vs.vpe) ||
        !SameBits(sd.state, ss.state)) {
      return "sweep " + std::to_string(sweep) + ", variances or generator state";
    }
  }
  return "";
}

TEST(EnginesAgreeBySweep, SolutionVariancesAndStateHaveTheSameBitsAfterEverySweep) {
  for (const auto& [shape, coding] : [] {
         std::vector<std::pair<ModelShape, FixedCoding>> cases;
         for (const ModelShape& shape : kShapes) {
           for (const FixedCoding coding : {FixedCoding::kEffect, FixedCoding::kReference})
             cases.emplace_back(shape, coding);
         }
         return cases;
       }()) {
    SCOPED_TRACE(FixedCodingName(coding));
    auto m = Load(Generate(shape), coding);
    // The working coefficients agree element by element, stored or not.
    const DenseEngine engine = MakeDenseEngine(m->model.layout, m->dense);
    DenseChain dense = MakeChainView(engine);
    RebuildWorkingCoefficients(dense, 1.7, 0.3);
    RebuildWorkingCoefficients(m->chain, 1.7, 0.3);
    for (int i = 1; i <= m->model.layout.neq; ++i) {
      for (int j = 1; j <= m->model.layout.neq; ++j) {
        ASSERT_EQ(dense.working(i, j), WorkingElement(m->chain, i, j)) << "W(" << i << ", " << j << ")";
      }
      ASSERT_TRUE(SameBits(m->dense.mme.r[i], m->sparse.rhs[i])) << "r(" << i << ")";
    }
    EXPECT_EQ(FirstDifference(*m, m->chain, 30), "") << "model seed " << shape.seed;
  }
}

// An engine that sums the rows of the conditional means in reverse order
// (row 0: every row): the sweep-by-sweep comparison must notice it.
struct ReversedRowEngine {
  SparseChain* inner;
  std::int32_t row;
};
void RebuildWorkingCoefficients(ReversedRowEngine& e, double a, double p, const std::vector<double>& random = {}) {
  RebuildWorkingCoefficients(*e.inner, a, p, random);
}
double ConditionalNumerator(const ReversedRowEngine& e, const std::vector<double>& r, const std::vector<double>& b,
                            std::int32_t i) {
  if (e.row != 0 && i != e.row) return ConditionalNumerator(*e.inner, r, b, i);
  const SparseRows& w = e.inner->engine->working;
  double t = r[i];
  for (std::int64_t k = w.start[i + 1] - 1; k >= w.start[i]; --k) {
    if (w.column[k] != i) t = t - b[w.column[k]] * WorkingElement(*e.inner, i, w.column[k]);
  }
  return t;
}
double WorkingDiagonal(const ReversedRowEngine& e, std::int32_t i) { return WorkingDiagonal(*e.inner, i); }
double SubtractFixedPart(const ReversedRowEngine& e, std::int32_t k, const std::vector<double>& b, double x) {
  return SubtractFixedPart(*e.inner, k, b, x);
}
double AddQuadraticRow(const ReversedRowEngine& e, const std::vector<double>& b, std::int32_t i, double q) {
  return AddQuadraticRow(*e.inner, b, i, q);
}
// Only the kernels' concept asks for these two (the sweep does not call them).
[[maybe_unused]] const std::vector<double>& DataDiagonal(const ReversedRowEngine& e) { return DataDiagonal(*e.inner); }
[[maybe_unused]] const std::vector<double>& InverseDiagonal(const ReversedRowEngine& e) {
  return InverseDiagonal(*e.inner);
}

TEST(EnginesAgreeBySweep, SumsInAnotherOrderAreCaught) {
  auto m = Load(Generate(kShapes[1]));
  ReversedRowEngine everyRow{&m->chain, 0};
  EXPECT_NE(FirstDifference(*m, everyRow, 30), "");
  // One row alone: the first row whose reversed sum differs at a test state
  // is enough to make the chains part.
  std::vector<double> b = MakeVector(m->model.layout.neq);
  TestRandom rng{3};
  for (double& x : b) x = NearNormal(rng);
  RebuildWorkingCoefficients(m->chain, 3.0, 3.0);
  std::int32_t row = 1;
  while (row < m->model.layout.neq &&
         ConditionalNumerator(m->chain, m->sparse.rhs, b, row) ==
             ConditionalNumerator(ReversedRowEngine{&m->chain, row}, m->sparse.rhs, b, row)) {
    ++row;
  }
  ReversedRowEngine oneRow{&m->chain, row};
  EXPECT_NE(FirstDifference(*m, oneRow, 30), "") << "row " << row;
}

}  // namespace
