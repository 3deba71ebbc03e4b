// The three inputs of repgibbs, in its free format and numbering:
// data.txt, pedi.txt and answers.txt (the console answers, in order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/answers_file.h"
#include "pedigree_numbering.h"
#include "prep_settings.h"
#include "record_reader.h"

namespace prep {

// The console answers for these inputs (written with AnswersText).
DialogueAnswers MakeAnswers(const RecordSet& records, const NumberedPedigree& pedigree, const PrepSettings& settings);

// One line per record: animal number, level numbers, covariates, trait.
std::string FormatDataFile(const RecordSet& records, const NumberedPedigree& pedigree);
// One line per animal 1..nped: animal sire dam (0 = unknown).
std::string FormatPedigreeFile(const NumberedPedigree& pedigree);

}  // namespace prep
