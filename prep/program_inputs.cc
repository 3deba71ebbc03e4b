/*
 * Turns the kept records and the numbered pedigree into repgibbs's input texts. MakeAnswers
 * gathers the counts and settings for answers.txt, FormatDataFile writes one line per kept record
 * in program numbering, and FormatPedigreeFile writes one line per numbered animal.
 */
#include "program_inputs.h"

#include "text_fields.h"

namespace prep {

DialogueAnswers MakeAnswers(const RecordSet& records, const NumberedPedigree& pedigree, const PrepSettings& settings) {
  DialogueAnswers answers;
  answers.ndata = static_cast<std::int64_t>(RecordCount(records));
  answers.nped = static_cast<std::int64_t>(pedigree.nped());
  answers.nanimdata = static_cast<std::int64_t>(pedigree.nanimdata);
  // One level count per fixed effect, in the same order as the level columns of data.txt.
  for (const auto& effect : records.effects) answers.levels.push_back(static_cast<std::int64_t>(effect.codes.size()));
  answers.ncov = static_cast<std::int64_t>(records.covariateCount);
  answers.seed = settings.seed;
  // Without chain settings, answers.chain is left unset.
  if (settings.chain) answers.chain = ChainAnswers{settings.chain->length, settings.chain->burnIn, settings.chain->lag};
  return answers;
}

std::string FormatDataFile(const RecordSet& records, const NumberedPedigree& pedigree) {
  std::string out;
  const std::size_t n = RecordCount(records);
  // Only an estimate of the line length; the string grows past it if lines are longer.
  out.reserve(n * (12 + 6 * records.effectCount + 10 * records.covariateCount));
  for (std::size_t r = 0; r < n; ++r) {
    // records.animal holds register indexes, and numberOf maps each one to its program number.
    AppendWhole(out, pedigree.numberOf[records.animal[r]]);
    for (std::size_t e = 0; e < records.effectCount; ++e) {
      out += ' ';
      // Values are stored flat, record after record: record r's e-th level is at r * effectCount +
      // e, and covariates and traits use the same pattern.
      AppendWhole(out, records.levels[r * records.effectCount + e]);
    }
    for (std::size_t c = 0; c < records.covariateCount; ++c) {
      out += ' ';
      AppendReal(out, records.covariates[r * records.covariateCount + c]);
    }
    for (std::size_t t = 0; t < records.traitCount; ++t) {
      out += ' ';
      AppendReal(out, records.trait[r * records.traitCount + t]);
    }
    out += '\n';
  }
  return out;
}

std::string FormatPedigreeFile(const NumberedPedigree& pedigree) {
  std::string out;
  out.reserve(pedigree.nped() * 24);
  for (std::size_t k = 0; k < pedigree.nped(); ++k) {
    // Animal k is written as k + 1 because program numbers start at 1. Sire and dam are written as
    // stored.
    AppendWhole(out, k + 1);
    out += ' ';
    AppendWhole(out, pedigree.sire[k]);
    out += ' ';
    AppendWhole(out, pedigree.dam[k]);
    out += '\n';
  }
  return out;
}

}  // namespace prep
