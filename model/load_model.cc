/*
 * Turns settings into a loaded model in two steps. The counts and layout come from the settings
 * alone, then both files are read in a fixed order, and dense equation storage can then be
 * assembled from the result.
 */
#include "model/load_model.h"

#include "formats/run_folder.h"
#include "model/data_file.h"
#include "model/design.h"

LoadedModel DescribeModel(const RunSettings& settings, FixedCoding fixedCoding) {
  LoadedModel m;
  m.settings = settings;
  m.counts = DeriveCounts(settings);
  m.layout = MakeEquationLayout(settings, m.counts, fixedCoding);
  return m;
}

void ReadModelFiles(LoadedModel& m, const OpenModelFile& openData, const OpenModelFile& openPedigree,
                    std::ostream& warnings, const AfterDataRead& afterData) {
  m.records = CreateDataRecords(m.settings);
  {
    // Kept in its own block so the data stream is released before afterData runs and before the
    // pedigree is opened.
    const std::shared_ptr<std::istream> data = openData();
    ReadDataFile(*data, kDataFileName, m.settings, m.counts, m.records, warnings);
  }
  if (afterData) afterData(m);
  const std::shared_ptr<std::istream> pedigree = openPedigree();
  m.pedigree = ReadPedigree(*pedigree, kPedigreeFileName, m.settings.nped, warnings);
}

LoadedModel LoadModel(const RunSettings& settings, std::istream& data, std::istream& pedigree, std::ostream& warnings,
                      FixedCoding fixedCoding) {
  // The streams stay the caller's: each is lent for its turn, not owned.
  const auto lend = [](std::istream& in) {
    // The empty deleter lets the shared pointer end without destroying the caller's stream.
    return [&in] { return std::shared_ptr<std::istream>(&in, [](std::istream*) {}); };
  };
  LoadedModel m = DescribeModel(settings, fixedCoding);
  ReadModelFiles(m, lend(data), lend(pedigree), warnings);
  return m;
}

DenseStorage AssembleDenseEquations(const LoadedModel& m) {
  DenseStorage storage = CreateDenseEquationStorage(m.settings, m.counts);
  AssembleEquations(m.settings, m.layout, m.records, storage.design, storage.mme);
  return storage;
}

DenseStorage AssembleDenseStorage(const LoadedModel& m) {
  DenseStorage storage = AssembleDenseEquations(m);
  // Built from the model's pedigree on top of the assembled equations.
  BuildInverseRelationship(m.pedigree, storage.ainv);
  return storage;
}
