// The three inputs of repgibbs, in its free format and numbering:
// data.txt, pedi.txt and answers.txt (the console answers, in order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pedigree_numbering.h"
#include "prep_settings.h"
#include "record_reader.h"

namespace prep {

struct ProgramAnswers {
  std::size_t ndata = 0;
  std::size_t nped = 0;
  std::size_t nanimdata = 0;
  std::vector<std::size_t> level_counts;  // one per fixed effect
  std::size_t ncov = 0;
  std::optional<long long> seed;
  std::optional<ChainSettings> chain;
};

ProgramAnswers make_answers(const RecordSet& records, const NumberedPedigree& pedigree,
                            const PrepSettings& settings);

// One line per record: animal number, level numbers, covariates, trait.
std::string format_data_file(const RecordSet& records, const NumberedPedigree& pedigree);
// One line per animal 1..nped: animal sire dam (0 = unknown).
std::string format_pedigree_file(const NumberedPedigree& pedigree);
// One answer per line, then the empty line for the final "press Enter".
std::string format_answers(const ProgramAnswers& answers);

}  // namespace prep
