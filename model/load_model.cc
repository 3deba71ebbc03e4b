#include "model/load_model.h"

#include "model/data_file.h"
#include "model/design.h"

LoadedModel LoadModel(const RunSettings& settings, std::istream& data, std::istream& pedigree, std::ostream& warnings) {
  LoadedModel m;
  m.settings = settings;
  m.counts = DeriveCounts(settings);
  m.layout = MakeEquationLayout(settings, m.counts);
  m.records = CreateDataRecords(settings);
  ReadDataFile(data, "data.txt", settings, m.counts, m.records, warnings);
  m.pedigree = ReadPedigree(pedigree, "pedi.txt", settings.nped, warnings);
  return m;
}

DenseStorage AssembleDenseStorage(const LoadedModel& m) {
  DenseStorage storage = CreateDenseStorage(m.settings, m.counts);
  storage.records = DataRecords{};
  AssembleEquations(m.settings, m.layout, m.records, storage.design, storage.mme);
  BuildInverseRelationship(m.pedigree, storage.ainv);
  return storage;
}
