#include "program_inputs.h"

#include "text_fields.h"

namespace prep {

ProgramAnswers make_answers(const RecordSet& records, const NumberedPedigree& pedigree,
                            const PrepSettings& settings) {
  ProgramAnswers answers;
  answers.ndata = records.trait.size();
  answers.nped = pedigree.nped();
  answers.nanimdata = pedigree.nanimdata;
  for (const auto& effect : records.effects) answers.level_counts.push_back(effect.codes.size());
  answers.ncov = records.covariate_count;
  answers.seed = settings.seed;
  answers.chain = settings.chain;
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

std::string format_answers(const ProgramAnswers& answers) {
  std::string out;
  auto line = [&](unsigned long long value) {
    append_whole(out, value);
    out += '\n';
  };
  line(answers.ndata);
  line(answers.nped);
  line(answers.nanimdata);
  line(answers.level_counts.size());
  for (auto count : answers.level_counts) line(count);
  line(answers.ncov);
  if (answers.seed) {
    line(1);
    line(static_cast<unsigned long long>(*answers.seed));
  } else {
    line(2);
  }
  if (answers.chain) {
    line(1);
    line(static_cast<unsigned long long>(answers.chain->length));
    line(static_cast<unsigned long long>(answers.chain->burn_in));
    line(static_cast<unsigned long long>(answers.chain->lag));
  } else {
    line(2);
  }
  out += '\n';
  return out;
}

}  // namespace prep
