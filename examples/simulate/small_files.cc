#include "small_files.h"

#include <numeric>
#include <string_view>
#include <vector>

#include "formats/answers_file.h"

void write_pedigree_file(PendingFile& file, const SimulatedPedigree& pedigree,
                         PedigreeOrder order, RandomSource& rng) {
  std::vector<std::int32_t> line_order(pedigree.nped);
  std::iota(line_order.begin(), line_order.end(), 0);
  if (order == PedigreeOrder::shuffled)
    for (std::int64_t i = pedigree.nped - 1; i > 0; --i)
      std::swap(line_order[i], line_order[uniform_index(rng, i + 1)]);
  for (std::int32_t i : line_order) {
    append_whole(file, program_number(pedigree, i));
    append_char(file, ' ');
    append_whole(file, parent_number(pedigree, pedigree.sire[i]));
    append_char(file, ' ');
    append_whole(file, parent_number(pedigree, pedigree.dam[i]));
    append_char(file, '\n');
  }
}

namespace {

void truth_row(PendingFile& file, std::string_view kind, std::int64_t effect,
               std::int64_t level, std::int64_t animal, double value) {
  append_text(file, kind);
  append_char(file, ' ');
  append_whole(file, effect);
  append_char(file, ' ');
  append_whole(file, level);
  append_char(file, ' ');
  append_whole(file, animal);
  append_char(file, ' ');
  append_exact(file, value);
  append_char(file, '\n');
}

}  // namespace

void write_truth_file(PendingFile& file, const SimulateOptions& options,
                      const SimulatedPedigree& pedigree, const TrueEffects& truth) {
  append_text(file, "kind effect level animal value\n");
  truth_row(file, "VE", 0, 0, 0, options.ve);
  truth_row(file, "VA", 0, 0, 0, options.va);
  truth_row(file, "VPe", 0, 0, 0, options.vpe);
  truth_row(file, "mean", 0, 0, 0, truth.mean);
  for (std::size_t j = 0; j < truth.level_effects.size(); ++j)
    for (std::size_t k = 0; k < truth.level_effects[j].size(); ++k)
      truth_row(file, "level", j + 1, k + 1, 0, truth.level_effects[j][k]);
  for (std::size_t k = 0; k < truth.slopes.size(); ++k)
    truth_row(file, "covariate", k + 1, 0, 0, truth.slopes[k]);
  for (std::int64_t number = 1; number <= pedigree.nped; ++number)
    truth_row(file, "additive", 0, 0, number,
              pedigree.breeding_value[birth_index_of(pedigree, number)]);
  for (std::int64_t number = 1; number <= pedigree.nanimdata; ++number)
    truth_row(file, "permanent", 0, 0, number, truth.permanent[number - 1]);
}

void write_answers_file(PendingFile& file, const SimulateOptions& options,
                        const SimulatedPedigree& pedigree, const TrueEffects& truth) {
  DialogueAnswers answers;
  answers.ndata = truth.ndata;
  answers.nped = pedigree.nped;
  answers.nanimdata = pedigree.nanimdata;
  for (int levels : options.effect_levels) answers.levels.push_back(levels);
  answers.ncov = options.covariates;
  if (options.answer_seed) answers.seed = *options.answer_seed;
  if (!options.chain.use_program_defaults)
    answers.chain = ChainAnswers{options.chain.length, options.chain.burnin, options.chain.lag};
  append_text(file, AnswersText(answers));
}
