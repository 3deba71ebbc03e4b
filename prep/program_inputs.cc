#include "program_inputs.h"

#include "text_fields.h"

namespace prep {

DialogueAnswers make_answers(const RecordSet& records, const NumberedPedigree& pedigree,
                             const PrepSettings& settings) {
  DialogueAnswers answers;
  answers.ndata = static_cast<std::int64_t>(records.trait.size());
  answers.nped = static_cast<std::int64_t>(pedigree.nped());
  answers.nanimdata = static_cast<std::int64_t>(pedigree.nanimdata);
  for (const auto& effect : records.effects) answers.levels.push_back(static_cast<std::int64_t>(effect.codes.size()));
  answers.ncov = static_cast<std::int64_t>(records.covariate_count);
  answers.seed = settings.seed;
  if (settings.chain) answers.chain = ChainAnswers{settings.chain->length, settings.chain->burn_in, settings.chain->lag};
  return answers;
}

std::string format_data_file(const RecordSet& records, const NumberedPedigree& pedigree) {
  std::string out;
  const std::size_t n = records.trait.size();
  out.reserve(n * (12 + 6 * records.effect_count + 10 * records.covariate_count));
  for (std::size_t r = 0; r < n; ++r) {
    append_whole(out, pedigree.number_of[records.animal[r]]);
    for (std::size_t e = 0; e < records.effect_count; ++e) {
      out += ' ';
      append_whole(out, records.levels[r * records.effect_count + e]);
    }
    for (std::size_t c = 0; c < records.covariate_count; ++c) {
      out += ' ';
      append_real(out, records.covariates[r * records.covariate_count + c]);
    }
    out += ' ';
    append_real(out, records.trait[r]);
    out += '\n';
  }
  return out;
}

std::string format_pedigree_file(const NumberedPedigree& pedigree) {
  std::string out;
  out.reserve(pedigree.nped() * 24);
  for (std::size_t k = 0; k < pedigree.nped(); ++k) {
    append_whole(out, k + 1);
    out += ' ';
    append_whole(out, pedigree.sire[k]);
    out += ' ';
    append_whole(out, pedigree.dam[k]);
    out += '\n';
  }
  return out;
}

}  // namespace prep
