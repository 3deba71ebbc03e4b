// "data.txt" and "pedi.txt" read, checked and assembled into the sparse
// equations, as a run does before its chain. The first bytes choose a small
// model (counts of records, animals, effects, levels, covariates); the rest
// is the data file, then, after a line "%%", the pedigree file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "io/user_error.h"
#include "model/data_file.h"
#include "model/equation_layout.h"
#include "model/model_checks.h"
#include "model/pedigree.h"
#include "model/run_settings.h"
#include "model/sparse_assembly.h"
#include "model/storage.h"
#include "sampler/sparse_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  RunSettings s;
  s.ndata = 3 + data[0] % 12;
  s.nped = 3 + data[1] % 10;
  s.nanimdata = 3 + data[2] % (s.nped - 2);
  s.nfix = data[3] % 3;
  for (std::int32_t j = 0; j < s.nfix; ++j) {
    s.nlev.push_back(1 + data[4 + j] % 4);
    s.nlevcol += std::int32_t(s.nlev.back()) - 1;
  }
  s.ncov = data[7] % 3;
  s.chain = kDefaultChain;
  const std::string text(reinterpret_cast<const char*>(data) + 8, size - 8);
  const std::size_t split = text.find("\n%%\n");
  std::istringstream dataFile(text.substr(0, split));
  std::istringstream pediFile(split == std::string::npos ? std::string() : text.substr(split + 4));
  std::ostringstream warnings;
  try {
    CheckSettings(s);
    LoadedModel model = DescribeModel(s);
    model.records = CreateDataRecords(s);
    ReadDataFile(dataFile, "data.txt", s, model.counts, model.records, warnings);
    model.pedigree = ReadPedigree(pediFile, "pedi.txt", s.nped, warnings);
    const SparseModel sparse = MakeSparseModel(model);
    const SparseEngine& engine = sparse.engine;
    const EquationLayout& layout = model.layout;
    const DataRecords& records = model.records;
    const std::vector<double>& rhs = sparse.rhs;
    CheckObservations(records, s.ndata, warnings);
    CheckEffectBound(records.effectBound);
    CheckCovariatesVary(s, records);
    CheckEquationsFinite(layout, DataDiagonal(engine), rhs);
    CheckEquationDiagonals(s, layout, DataDiagonal(engine), InverseDiagonal(engine));
    WarnEmptyLevels(s, records, warnings);
  } catch (const UserError&) {}
  return 0;
}
