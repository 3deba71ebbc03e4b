/*
 * Writes pedi.txt, the truth file and answers.txt into PendingFile objects. The pedigree file
 * lists each animal with its parents' program numbers, either shuffled or in birth order. Each
 * truth writer emits a header, then one row per value holding kind, effect, level and animal, with
 * 0 where a field does not apply; the multi-trait form adds a trait column. answers.txt is
 * produced by filling a DialogueAnswers and rendering it with AnswersText.
 */
#include "small_files.h"

#include <numeric>
#include <string_view>
#include <vector>

#include <cmath>

#include "formats/answers_file.h"
#include "formats/trait_labels.h"

namespace simulate {

void WritePedigreeFile(PendingFile& file, const SimulatedPedigree& pedigree, PedigreeOrder order, RandomSource& rng) {
  std::vector<std::int32_t> lineOrder(pedigree.nped);
  std::iota(lineOrder.begin(), lineOrder.end(), 0);
  if (order == PedigreeOrder::kShuffled)
    for (std::int64_t i = pedigree.nped - 1; i > 0; --i) std::swap(lineOrder[i], lineOrder[UniformIndex(rng, i + 1)]);
  for (std::int32_t i : lineOrder) {
    AppendWhole(file, ProgramNumber(pedigree, i));
    AppendChar(file, ' ');
    // ParentNumber turns -1 into 0, so founders are written with parents "0 0".
    AppendWhole(file, ParentNumber(pedigree, pedigree.sire[i]));
    AppendChar(file, ' ');
    AppendWhole(file, ParentNumber(pedigree, pedigree.dam[i]));
    AppendChar(file, '\n');
  }
}

namespace {

void TruthRow(PendingFile& file, std::string_view kind, std::int64_t effect, std::int64_t level, std::int64_t animal,
              double value) {
  AppendText(file, kind);
  AppendChar(file, ' ');
  AppendWhole(file, effect);
  AppendChar(file, ' ');
  AppendWhole(file, level);
  AppendChar(file, ' ');
  AppendWhole(file, animal);
  AppendChar(file, ' ');
  AppendExact(file, value);
  AppendChar(file, '\n');
}

}  // namespace

void WriteTruthFile(PendingFile& file, const SimulateOptions& options, const SimulatedPedigree& pedigree,
                    const TrueEffects& truth) {
  // The variance rows come from the options, while the mean, levels, slopes and animal values come
  // from the drawn truth. Effects, levels and covariates are 1-based, and animals are given by
  // program number.
  AppendText(file, "kind effect level animal value\n");
  TruthRow(file, "VE", 0, 0, 0, options.ve);
  TruthRow(file, "VA", 0, 0, 0, options.va);
  TruthRow(file, "VPe", 0, 0, 0, options.vpe);
  for (const auto& r : options.randomEffects) TruthRow(file, "Vef", r.effect, 0, 0, r.variance);
  TruthRow(file, "mean", 0, 0, 0, truth.mean);
  for (std::size_t j = 0; j < truth.levelEffects.size(); ++j) {
    // Levels of an effect named by --random-effect are written with kind "random" instead of
    // "level".
    const bool random = RandomEffectVariance(options, static_cast<int>(j) + 1).has_value();
    for (std::size_t k = 0; k < truth.levelEffects[j].size(); ++k)
      TruthRow(file, random ? "random" : "level", j + 1, k + 1, 0, truth.levelEffects[j][k]);
  }
  for (std::size_t k = 0; k < truth.slopes.size(); ++k) TruthRow(file, "covariate", k + 1, 0, 0, truth.slopes[k]);
  // Additive rows cover all nped animals in program-number order, and BirthIndexOf finds each
  // animal's breeding value. Permanent rows cover only the nanimdata animals with records, indexed
  // by program number − 1.
  for (std::int64_t number = 1; number <= pedigree.nped; ++number)
    TruthRow(file, "additive", 0, 0, number, pedigree.breedingValue[BirthIndexOf(pedigree, number)]);
  for (std::int64_t number = 1; number <= pedigree.nanimdata; ++number)
    TruthRow(file, "permanent", 0, 0, number, truth.permanent[number - 1]);
}

namespace {

void TraitTruthRow(PendingFile& file, std::string_view kind, std::int64_t effect, std::int64_t level,
                   std::int64_t animal, int trait, double value) {
  AppendText(file, kind);
  // Effect, level, animal and trait are each written as a whole number, with 0 for any that does
  // not apply.
  for (std::int64_t field : {effect, level, animal, std::int64_t(trait)}) {
    AppendChar(file, ' ');
    AppendWhole(file, field);
  }
  AppendChar(file, ' ');
  AppendExact(file, value);
  AppendChar(file, '\n');
}

}  // namespace

void WriteTraitTruthFile(PendingFile& file, const SimulateOptions& options, const SimulatedPedigree& pedigree,
                         const TraitTruth& truth) {
  AppendText(file, "kind effect level animal trait value\n");
  const int traits = options.traits;
  const TraitCovariances& c = truth.covariances;
  // Any kind other than residual or additive selects p0.
  const auto matrix = [&](CovarianceKind kind) -> const TraitMatrix& {
    return kind == CovarianceKind::kResidual ? c.r0 : kind == CovarianceKind::kAdditive ? c.g0 : c.p0;
  };
  // Each kind's upper triangle is written row by row: two traits give the rows (1,1), (1,2) and
  // (2,2).
  for (CovarianceKind kind : kCovarianceKinds)
    for (int i = 1; i <= traits; ++i)
      for (int j = i; j <= traits; ++j) TraitTruthRow(file, CovarianceLabel(kind, i, j), 0, 0, 0, 0, matrix(kind)(i - 1, j - 1));
  for (int t = 1; t <= traits; ++t) {
    const double va = c.g0(t - 1, t - 1), vpe = c.p0(t - 1, t - 1), ve = c.r0(t - 1, t - 1);
    // Heritability is va/vp and repeatability is (va + vpe)/vp: for 2, 1 and 1.5, vp is 4.5, h2 ≈
    // 0.444 and rep ≈ 0.667.
    const double vp = va + vpe + ve;
    TraitTruthRow(file, TraitColumnName("h2", t), 0, 0, 0, 0, va / vp);
    TraitTruthRow(file, TraitColumnName("rep", t), 0, 0, 0, 0, (va + vpe) / vp);
  }
  for (CovarianceKind kind : kCovarianceKinds)
    for (int i = 1; i <= traits; ++i)
      for (int j = i + 1; j <= traits; ++j) {
        const TraitMatrix& m = matrix(kind);
        TraitTruthRow(file, CorrelationName(kind, i, j), 0, 0, 0, 0,
                      m(i - 1, j - 1) / std::sqrt(m(i - 1, i - 1) * m(j - 1, j - 1)));
      }
  for (int t = 1; t <= traits; ++t) {
    const TrueEffects& e = truth.traits[std::size_t(t - 1)];
    TraitTruthRow(file, "mean", 0, 0, 0, t, e.mean);
    for (std::size_t j = 0; j < e.levelEffects.size(); ++j)
      for (std::size_t k = 0; k < e.levelEffects[j].size(); ++k)
        TraitTruthRow(file, "level", j + 1, k + 1, 0, t, e.levelEffects[j][k]);
    for (std::size_t k = 0; k < e.slopes.size(); ++k) TraitTruthRow(file, "covariate", k + 1, 0, 0, t, e.slopes[k]);
    for (std::int64_t number = 1; number <= pedigree.nped; ++number)
      TraitTruthRow(file, "additive", 0, 0, number, t,
                    truth.breedingValues[std::size_t(t - 1)][BirthIndexOf(pedigree, number)]);
    for (std::int64_t number = 1; number <= pedigree.nanimdata; ++number)
      TraitTruthRow(file, "permanent", 0, 0, number, t, e.permanent[number - 1]);
  }
}

void WriteAnswersFile(PendingFile& file, const SimulateOptions& options, const SimulatedPedigree& pedigree,
                      const TrueEffects& truth) {
  DialogueAnswers answers;
  answers.ndata = truth.ndata;
  answers.nped = pedigree.nped;
  answers.nanimdata = pedigree.nanimdata;
  // Levels are copied in the order of effectLevels, one entry per fixed effect.
  for (int levels : options.effectLevels) answers.levels.push_back(levels);
  answers.ncov = options.covariates;
  // The seed and the chain are set only when given explicitly. Otherwise the answers keep their
  // default, which answers "use the default" to the program.
  if (options.answerSeed) answers.seed = *options.answerSeed;
  if (!options.chain.useProgramDefaults)
    answers.chain = ChainAnswers{options.chain.length, options.chain.burnin, options.chain.lag};
  AppendText(file, AnswersText(answers));
}

}  // namespace simulate
