/*
 * Reads pedi.txt one record at a time and throws at the first record that breaks a rule, naming
 * its line. For each animal it keeps its first record's parents, record number and line. After the
 * last record those parents are searched for an ancestor loop, and animals listed more than once
 * or never are then reported as warnings. BuildInverseRelationship adds every record's Henderson
 * contributions into the matrix, so an animal's repeated records all count.
 */
#include "model/pedigree.h"

#include "io/file_error.h"
#include "io/free_input.h"
#include "io/user_error.h"
#include "model/pedigree_loops.h"

namespace {

// The prefix of every error: FileLine's text for the file and line, then the record number.
std::string Where(const std::string& name, std::int64_t line, std::int32_t record) {
  return FileLine(name, line) + "record " + std::to_string(record) + ": ";
}

void WarnAnimals(std::ostream& warnings, const std::string& name, const char* what,
                 const std::vector<std::int32_t>& animals) {
  if (animals.empty()) return;
  warnings << "warning: " << name << ": " << animals.size() << (animals.size() == 1 ? " animal " : " animals ") << what
           << ":";
  // At most 10 animal numbers are printed, then " ..." when there are more, e.g. 12 animals show
  // the first 10 and " ...".
  const std::size_t shown = animals.size() < 10 ? animals.size() : 10;
  for (std::size_t i = 0; i < shown; ++i) warnings << ' ' << animals[i];
  if (shown < animals.size()) warnings << " ...";
  warnings << '\n';
}

// Stops the run at the first animal that is its own ancestor, naming the
// loop and the lines of its records.
void RefuseAncestorLoop(const std::string& name, const std::vector<std::uint32_t>& sire,
                        const std::vector<std::uint32_t>& dam, const std::vector<std::int32_t>& recordOf,
                        const std::vector<std::int64_t>& lineOf) {
  std::vector<std::uint32_t> starts;
  starts.reserve(sire.size());
  // Index 0 stands for an unknown parent, passed as `unknown` below, so the search starts from
  // every animal 1 .. nped.
  for (std::uint32_t a = 1; a < sire.size(); ++a) starts.push_back(a);
  // With maxLoops 1 only the first loop found is reported.
  const auto loops = FindAncestorLoops(sire, dam, 0, starts, 1);
  if (loops.empty()) return;
  const std::vector<std::uint32_t>& loop = loops.front();
  // The loop begins and ends at the same animal, e.g. 3, 5, 3: the chain reads "3 -> 5 -> 3", and
  // the lines are those of animals 3 and 5.
  const std::uint32_t animal = loop.front();
  std::string chain, lines;
  for (std::size_t k = 0; k < loop.size(); ++k) {
    chain += (k == 0 ? "" : " -> ") + std::to_string(loop[k]);
    // The last element repeats the first, so it adds no line.
    if (k + 1 < loop.size()) lines += (k == 0 ? "" : ", ") + std::to_string(lineOf[loop[k]]);
  }
  throw UserError(Where(name, lineOf[animal], recordOf[animal]) + "animal " + std::to_string(animal) +
                 " is its own ancestor (offspring -> parent: " + chain + "; " +
                 (loop.size() > 2 ? "lines " : "line ") + lines + "); correct the parents on one of these lines");
}

}  // namespace

std::vector<PedigreeRecord> ReadPedigree(std::istream& in, const std::string& name, std::int32_t nped,
                                         std::ostream& warnings) {
  FreeInput input = MakeFreeInput(in, name);
  std::vector<PedigreeRecord> pedigree;
  pedigree.reserve(nped > 0 ? std::size_t(nped) : 0);
  const std::size_t animals = std::size_t(nped > 0 ? nped : 0) + 1;
  std::vector<std::int32_t> listed(animals, 0);
  // The parents of each animal's first record, for the search of loops.
  std::vector<std::uint32_t> sireOf(animals, 0), damOf(animals, 0);
  std::vector<std::int32_t> recordOf(animals, 0);
  std::vector<std::int64_t> lineOf(animals, 0);
  const std::string range = " (animals are numbered 1 to " + std::to_string(nped) + ")";
  for (std::int32_t i = 1; i <= nped; ++i) {
    PedigreeRecord rec;
    // Gives ReadWhole a callable that names the field and record number for its messages.
    const auto field = [&](const char* what) { return [&, what] { return std::string(what) + " of record " + std::to_string(i); }; };
    rec.animal = ReadWhole(input, field("the animal"));
    // The line is taken after each field is read, so an error in the animal or the sire names the
    // line that field was on. The parent checks and the loop message use the line after the dam.
    const std::int64_t animalLine = input.lineNumber;
    rec.sire = ReadWhole(input, field("the sire"));
    const std::int64_t sireLine = input.lineNumber;
    rec.dam = ReadWhole(input, field("the dam"));
    const std::int64_t line = input.lineNumber;
    EndRead(input);
    if (rec.animal < 1 || rec.animal > nped) {
      throw UserError(Where(name, animalLine, i) + "the animal " + std::to_string(rec.animal) + " is outside 1 .. " +
                     std::to_string(nped) + range);
    }
    if (rec.sire < 0 || rec.sire > nped) {
      throw UserError(Where(name, sireLine, i) + "the sire " + std::to_string(rec.sire) + " of animal " +
                     std::to_string(rec.animal) + " is outside 0 .. " + std::to_string(nped) + " (0 = unknown)");
    }
    if (rec.dam < 0 || rec.dam > nped) {
      throw UserError(Where(name, line, i) + "the dam " + std::to_string(rec.dam) + " of animal " +
                     std::to_string(rec.animal) + " is outside 0 .. " + std::to_string(nped) + " (0 = unknown)");
    }
    // Exactly one known parent is refused; both 0 is a founder.
    if ((rec.sire == 0) != (rec.dam == 0)) {
      throw UserError(Where(name, line, i) + "animal " + std::to_string(rec.animal) +
                      " has only one known parent (sire " + std::to_string(rec.sire) + ", dam " +
                      std::to_string(rec.dam) +
                      "); give both parents or neither (repgibbs-prep replaces a missing parent by a founder)");
    }
    if (rec.sire == rec.animal || rec.dam == rec.animal) {
      // When sire, dam and animal are all equal, the message says "sire and dam".
      const char* role = rec.sire == rec.dam ? "sire and dam" : rec.sire == rec.animal ? "sire" : "dam";
      throw UserError(Where(name, line, i) + "animal " + std::to_string(rec.animal) + " is its own " + role +
                     "; give its true parents, or 0 0 when they are unknown");
    }
    // rec.sire != 0 keeps 0 0, two unknown parents, out of this error.
    if (rec.sire != 0 && rec.sire == rec.dam) {
      throw UserError(Where(name, line, i) + "animal " + std::to_string(rec.animal) + " has the same animal, " +
                     std::to_string(rec.sire) + ", as sire and dam; give two different parents, or 0 0 when they "
                     "are unknown");
    }
    // The count is tested before it is incremented, so only an animal's first record fills the
    // arrays for the loop search, while every record is counted.
    if (listed[std::size_t(rec.animal)]++ == 0) {
      sireOf[std::size_t(rec.animal)] = std::uint32_t(rec.sire);
      damOf[std::size_t(rec.animal)] = std::uint32_t(rec.dam);
      recordOf[std::size_t(rec.animal)] = i;
      lineOf[std::size_t(rec.animal)] = line;
    }
    pedigree.push_back(rec);
  }
  // The loop search runs after every record has passed, and its error comes before the warnings
  // about repeated or missing animals.
  RefuseAncestorLoop(name, sireOf, damOf, recordOf, lineOf);
  std::vector<std::int32_t> repeated, missing;
  for (std::int32_t a = 1; a <= nped; ++a) {
    if (listed[std::size_t(a)] > 1) repeated.push_back(a);
    if (listed[std::size_t(a)] == 0) missing.push_back(a);
  }
  WarnAnimals(warnings, name, "listed more than once (the contributions of all their records are added)", repeated);
  WarnAnimals(warnings, name, "without a record of their own (treated as having none)", missing);
  return pedigree;
}

void BuildInverseRelationship(const std::vector<PedigreeRecord>& pedigree, DenseMatrix& ainv,
                              const std::vector<double>& inbreeding) {
  // An empty vector becomes nullptr, so every F counts as 0.
  const double* f = inbreeding.empty() ? nullptr : inbreeding.data();
  for (const PedigreeRecord& rec : pedigree) {
    // Contributions are added to what ainv holds, so an animal listed twice gets both records'
    // terms.
    ForEachInverseContribution(rec, f, [&](std::int32_t i, std::int32_t j, double v) { ainv(i, j) = ainv(i, j) + v; });
  }
}
