#include "model/pedigree.h"

#include "io/free_input.h"
#include "io/run_error.h"

namespace {

std::string Where(const std::string& name, std::int64_t line, std::int32_t record) {
  return name + ":" + std::to_string(line) + ": record " + std::to_string(record) + ": ";
}

void WarnAnimals(std::ostream& warnings, const std::string& name, const char* what,
                 const std::vector<std::int32_t>& animals) {
  if (animals.empty()) return;
  warnings << "warning: " << name << ": " << animals.size() << (animals.size() == 1 ? " animal " : " animals ") << what
           << ":";
  const std::size_t shown = animals.size() < 10 ? animals.size() : 10;
  for (std::size_t i = 0; i < shown; ++i) warnings << ' ' << animals[i];
  if (shown < animals.size()) warnings << " ...";
  warnings << '\n';
}

}  // namespace

std::vector<PedigreeRecord> ReadPedigree(std::istream& in, const std::string& name, std::int32_t nped,
                                         std::ostream& warnings) {
  FreeInput input = MakeFreeInput(in, name);
  std::vector<PedigreeRecord> pedigree;
  pedigree.reserve(nped > 0 ? std::size_t(nped) : 0);
  std::vector<std::int32_t> listed(std::size_t(nped > 0 ? nped : 0) + 1, 0);
  const std::string range = " (animals are numbered 1 to " + std::to_string(nped) + ")";
  for (std::int32_t i = 1; i <= nped; ++i) {
    PedigreeRecord rec;
    const auto field = [&](const char* what) { return [&, what] { return std::string(what) + " of record " + std::to_string(i); }; };
    rec.animal = ReadWhole(input, field("the animal"));
    const std::int64_t animalLine = input.lineNumber;
    rec.sire = ReadWhole(input, field("the sire"));
    const std::int64_t sireLine = input.lineNumber;
    rec.dam = ReadWhole(input, field("the dam"));
    const std::int64_t line = input.lineNumber;
    EndRead(input);
    if (rec.animal < 1 || rec.animal > nped) {
      throw RunError(Where(name, animalLine, i) + "the animal " + std::to_string(rec.animal) + " is outside 1 .. " +
                     std::to_string(nped) + range);
    }
    if (rec.sire < 0 || rec.sire > nped) {
      throw RunError(Where(name, sireLine, i) + "the sire " + std::to_string(rec.sire) + " of animal " +
                     std::to_string(rec.animal) + " is outside 0 .. " + std::to_string(nped) + " (0 = unknown)");
    }
    if (rec.dam < 0 || rec.dam > nped) {
      throw RunError(Where(name, line, i) + "the dam " + std::to_string(rec.dam) + " of animal " +
                     std::to_string(rec.animal) + " is outside 0 .. " + std::to_string(nped) + " (0 = unknown)");
    }
    if ((rec.sire == 0) != (rec.dam == 0)) {
      throw RunError(Where(name, line, i) + "animal " + std::to_string(rec.animal) + " has only one known parent (sire " +
                     std::to_string(rec.sire) + ", dam " + std::to_string(rec.dam) +
                     "); give both parents or neither (repgibbs-prep replaces a missing parent by a founder)");
    }
    ++listed[std::size_t(rec.animal)];
    pedigree.push_back(rec);
  }
  std::vector<std::int32_t> repeated, missing;
  for (std::int32_t a = 1; a <= nped; ++a) {
    if (listed[std::size_t(a)] > 1) repeated.push_back(a);
    if (listed[std::size_t(a)] == 0) missing.push_back(a);
  }
  WarnAnimals(warnings, name, "listed more than once (the contributions of all their records are added)", repeated);
  WarnAnimals(warnings, name, "without a record of their own (treated as having none)", missing);
  return pedigree;
}

void BuildInverseRelationship(const std::vector<PedigreeRecord>& pedigree, DenseMatrix& ainv) {
  for (const PedigreeRecord& rec : pedigree) {
    ForEachInverseContribution(rec, [&](std::int32_t i, std::int32_t j, double v) { ainv(i, j) = ainv(i, j) + v; });
  }
}
