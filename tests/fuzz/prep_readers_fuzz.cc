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
#include "prep_error.h"
#include "prep_settings.h"
#include "record_reader.h"
#include "text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find("\n%%\n");
  prep::PrepSettings settings;
  settings.data_path = "records.csv";
  settings.pedigree_path = "pedigree.csv";
  settings.out_dir = "prepared";
  settings.animal_column = "cow";
  settings.fixed_columns = {"herd"};
  settings.covariate_columns = {"dim"};
  settings.trait_column = "milk";
  const prep::TextFile pedigree{"pedigree.csv", text.substr(0, split)};
  const prep::TextFile records{"records.csv", split == std::string::npos ? std::string() : text.substr(split + 4)};
  try {
    prep::Diagnostics diag;
    prep::AnimalRegister animals;
    prep::RecordSet set;
    prep::read_pedigree(pedigree, settings, animals, diag);
    prep::check_parent_roles(animals, settings.pedigree_path, diag);
    prep::read_records(records, settings, animals, set, diag);
    prep::check_model_columns(set, settings.data_path, diag);
    const prep::NumberedPedigree numbered = prep::number_pedigree(animals, set.recorded_animals, settings.data_path, diag);
    prep::check_cycles(animals, numbered, settings.pedigree_path, diag);
    prep::format_diagnostics(diag);
  } catch (const prep::PrepError&) {
  }
  return 0;
}
