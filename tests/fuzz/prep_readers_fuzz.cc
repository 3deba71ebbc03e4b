// repgibbs-prep's readers of a breeder's tables, with the checks and the
// numbering that follow them: the pedigree table, then, after a line "%%",
// the data table (columns cow, herd, dim, milk by name).
#include <cstddef>
#include <cstdint>
#include <string>

#include "animal_register.h"
#include "diagnostics.h"
#include "pedigree_numbering.h"
#include "pedigree_reader.h"
#include "io/user_error.h"
#include "prep_settings.h"
#include "record_reader.h"
#include "text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find("\n%%\n");
  prep::PrepSettings settings;
  settings.dataPath = "records.csv";
  settings.pedigreePath = "pedigree.csv";
  settings.outDir = "prepared";
  settings.animalColumn = "cow";
  settings.fixedColumns = {"herd"};
  settings.covariateColumns = {"dim"};
  settings.traitColumns = {"milk"};
  const prep::TextFile pedigree{"pedigree.csv", text.substr(0, split)};
  const prep::TextFile records{"records.csv", split == std::string::npos ? std::string() : text.substr(split + 4)};
  try {
    prep::Diagnostics diag;
    prep::AnimalRegister animals;
    prep::RecordSet set;
    prep::ReadPedigree(pedigree, settings, animals, diag);
    prep::CheckParentRoles(animals, settings.pedigreePath, diag);
    prep::ReadRecords(records, settings, animals, set, diag);
    prep::CheckModelColumns(set, settings.dataPath, diag);
    const prep::NumberedPedigree numbered = prep::NumberPedigree(animals, set.recordedAnimals, settings.dataPath, diag);
    prep::CheckCycles(animals, numbered, settings.pedigreePath, diag);
    prep::FormatDiagnostics(diag);
  } catch (const UserError&) {}
  return 0;
}
