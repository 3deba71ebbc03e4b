/*
 * Sizes and allocates a run's dense working storage, each vector and matrix with a spare index 0,
 * and estimates in bytes what dense and sparse runs would need. These estimates feed CheckMemory
 * and CheckAnswerFitsMemory. Both throw a UserError naming the size when a known amount of
 * available memory is smaller, before any large allocation. CheckFilesCanHoldTheRecords rejects
 * counts that the input files are too small to hold. CreateDenseStorage builds the zeroed equation
 * storage through CreateDenseEquationStorage, then adds records that are empty but reserved for
 * the reader to append.
 */
#include "model/storage.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "formats/dialogue_prompts.h"
#include "formats/run_folder.h"
#include "io/user_error.h"

namespace {
// Clamps negative counts to 0 so every size below stays non-negative: Extent(-3) is 0 and
// Extent(5) is 5.
std::int64_t Extent(std::int64_t n) { return n > 0 ? n : 0; }

// Uses decimal gigabytes with two decimals, so 2.5e9 bytes reads "2.50 GB".
std::string Gigabytes(double bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f GB", bytes / 1e9);
  return text;
}
}  // namespace

DenseMatrix MakeDenseMatrix(std::int64_t rows, std::int64_t cols) {
  DenseMatrix m;
  m.rows = Extent(rows);
  m.cols = Extent(cols);
  // The extra column is the unused column 0: a 3 x 4 matrix has stride 5 and holds 4 x 5 = 20
  // values.
  m.stride = m.cols + 1;
  m.values.assign(static_cast<std::size_t>((m.rows + 1) * m.stride), 0.0);
  return m;
}

std::vector<double> MakeVector(std::int64_t n) {
  return std::vector<double>(static_cast<std::size_t>(Extent(n) + 1), 0.0);
}

DataRecords CreateDataRecords(const RunSettings& s) {
  DataRecords d;
  d.nfix = std::int32_t(Extent(s.nfix));
  d.ncov = std::int32_t(Extent(s.ncov));
  // One slot per record plus record 0. With ndata = 1000 and nfix = 2, `levels` reserves 1001 x 2
  // = 2002 entries.
  const std::size_t n = static_cast<std::size_t>(Extent(s.ndata) + 1);
  d.animal.reserve(n);
  d.levels.reserve(n * std::size_t(d.nfix));
  d.covariates.reserve(n * std::size_t(d.ncov));
  d.observation.reserve(n);
  // Record 0 is written as zeros first, so the reader's appends place record i at index i.
  d.animal.push_back(0);
  d.levels.resize(std::size_t(d.nfix), 0);
  d.covariates.resize(std::size_t(d.ncov), 0.0);
  d.observation.push_back(0.0);
  d.covariateMeans = MakeVector(s.ncov);
  // Multi-trait storage exists only when traits > 0; otherwise these vectors stay empty.
  if (s.traits > 0) {
    d.traits = s.traits;
    d.traitObservations.reserve(n * std::size_t(s.traits));
    d.traitObservations.resize(std::size_t(s.traits), 0.0);
    d.observedTraits.reserve(n);
    d.observedTraits.push_back(0);
    d.traitBounds.assign(std::size_t(s.traits), 0.0);
  }
  return d;
}

double DenseStorageBytes(const RunSettings& s, const DerivedCounts& c) {
  const double neq = double(Extent(c.neq) + 1);
  const double nped = double(Extent(s.nped) + 1);
  const double ndata = double(Extent(s.ndata) + 1);
  // Counts 8-byte doubles. The neq x neq equations enter twice, then ainv, the design and the
  // records. Each extent includes index 0, so neq = 99 contributes 2 x 100 x 100 = 20000 doubles.
  const double matrices = 2.0 * neq * neq + nped * nped + ndata * double(Extent(c.nfixcol) + 1);
  const double records = ndata * (3.0 + double(Extent(s.ncov)) + 0.5 * double(Extent(s.nfix)) + 1.0);
  return 8.0 * (matrices + records + 3.0 * neq);
}

double ExtraChainBytes(const DerivedCounts& c, bool ownWorkingMatrix) {
  const double neq = double(Extent(c.neq) + 1);
  // With neq = 99 and nrep = 9, a chain adds 8 x (300 + 10) = 2480 bytes, plus 80000 bytes when it
  // owns a working matrix.
  return 8.0 * (3.0 * neq + double(Extent(c.nrep) + 1) + (ownWorkingMatrix ? neq * neq : 0.0));
}

double DataRecordsBytes(const RunSettings& s) {
  const double rows = double(Extent(s.ndata) + 1);
  const double perRecord = DataRecordBytes(double(Extent(s.nfix)), double(Extent(s.ncov)));
  // Adds the covariate means vector, 1 .. ncov plus index 0.
  return rows * perRecord + 8.0 * double(Extent(s.ncov) + 1);
}

double SparseStorageFloorBytes(const RunSettings& s, const DerivedCounts& c, std::int64_t storedEntries) {
  const double neq = double(Extent(c.neq) + 1), nped = double(Extent(s.nped) + 1);
  const double nfixcol = double(Extent(c.nfixcol) + 1);
  // Over the equations: right-hand side, solution, the two posterior
  // moments and the data diagonal, then W's row offsets; A^-1's diagonal;
  // the fixed rows' own-block bounds, value and split.
  const double vectors = 8.0 * (5.0 * neq + double(Extent(c.nrep) + 1) + nped) + 8.0 * (neq + 1.0) + 24.0 * nfixcol;
  // Each stored off-diagonal entry of W adds kStoredEntryBytes. With storedEntries at 0, only the
  // floor is returned.
  return DataRecordsBytes(s) + vectors + kStoredEntryBytes * double(storedEntries);
}

void CheckMemory(double bytesNeeded, const std::string& engineAdvice, bool floorOnly) {
  const double available = AvailableMemoryBytes();
  // A non-positive available size counts as unknown and skips the check.
  if (available > 0 && bytesNeeded > available) {
    throw UserError(std::string("this model needs ") + (floorOnly ? "at least " : "") + Gigabytes(bytesNeeded) +
                   " of memory, but only " + Gigabytes(available) + " is available" + engineAdvice);
  }
}

void CheckAnswerFitsMemory(const RunSettings& s, const std::string& prompt, const std::string& answer) {
  DerivedCounts c;
  // Fixed-effect columns are the intercept, the level columns and the covariates, capped at the
  // int32 maximum. Only these are taken as equations for the floor; the animal equations are added
  // below at 48 bytes each.
  c.nfixcol = 1 + Extent(s.nlevcol) + Extent(s.ncov) > 2147483647 ? 2147483647 : 1 + Extent(s.nlevcol) + Extent(s.ncov);
  c.neq = c.nfixcol;
  const double equations = double(c.nfixcol) + double(Extent(s.nped)) + double(Extent(s.nanimdata));
  const double labels = 40.0 * (double(Extent(s.nlevcol)) + double(Extent(s.ncov)));
  const double needed =
      SparseStorageFloorBytes(s, c) + 48.0 * (equations - double(c.neq)) + 8.0 * double(Extent(s.nfix)) + labels;
  const double available = AvailableMemoryBytes();
  if (available > 0 && needed > available) {
    throw UserError("the answer to \"" + prompt + "\" is " + answer +
                   ": with the answers so far the model needs at least " + Gigabytes(needed) + " of memory, but only " +
                   Gigabytes(available) + " is available; check the answer (is it the count that question asks for?)");
  }
}

void CheckFilesCanHoldTheRecords(const RunSettings& s, std::int64_t dataBytes, std::int64_t pedigreeBytes) {
  struct File {
    const char* name;
    std::int64_t bytes;
    double records;
    double valuesPerRecord;
    double storagePerRecord;
    std::string questions;
  };
  // A data record holds 2 values plus one per fixed effect and one per covariate; a pedigree line
  // holds 3.
  const double values = 2.0 + double(Extent(s.nfix)) + double(Extent(s.ncov));
  const File files[] = {
      {kDataFileName, dataBytes, double(Extent(s.ndata)), values, 8.0 * values,
       std::string("\"") + kPromptData + "\", \"" + kPromptFixedEffects + "\" and \"" + kPromptCovariates + "\""},
      {kPedigreeFileName, pedigreeBytes, double(Extent(s.nped)), 3.0, 12.0, std::string("\"") + kPromptPedigree + "\""},
  };
  for (const File& f : files) {
    // A negative size means unknown, and that file is not checked.
    if (f.bytes < 0) continue;
    // One character and one separator per value, less the last separator: 1000 records of 4 values
    // need at least 7999 bytes.
    const double leastBytes = f.records * f.valuesPerRecord * 2.0 - 1.0;
    const double storage = f.records * f.storagePerRecord;
    // Beyond 16 bytes of storage per byte of file no consistent file can
    // lead; below it the reader names the record where the file ends.
    if (double(f.bytes) >= leastBytes || storage < 16.0 * double(f.bytes) + 1e6) continue;
    // For example, 1e6 pedigree records need 12e6 bytes of storage. A 100-byte file is below
    // 5999999 and below 12e6 - 1e6 over 16, so it throws.
    throw UserError(std::string(f.name) + " has " + std::to_string(f.bytes) + " bytes, far too few for the " +
                   std::to_string(std::int64_t(f.records)) + " records of " +
                   std::to_string(std::int64_t(f.valuesPerRecord)) +
                   " values each that the answers describe (at least one character and one separator per value); "
                   "check the answers to " +
                   f.questions);
  }
}

DenseStorage CreateDenseStorage(const RunSettings& s, const DerivedCounts& c) {
  DenseStorage st = CreateDenseEquationStorage(s, c);
  st.records = CreateDataRecords(s);
  return st;
}

// Everything here is zeroed with the spare index 0; `records` is left default-constructed.
DenseStorage CreateDenseEquationStorage(const RunSettings& s, const DerivedCounts& c) {
  DenseStorage st;
  st.mme.c = MakeDenseMatrix(c.neq, c.neq);
  st.mme.r = MakeVector(c.neq);
  st.solution = MakeVector(c.neq);
  st.design = MakeDenseMatrix(s.ndata, c.nfixcol);
  st.report = MakeVector(c.nrep);
  st.ainv = MakeDenseMatrix(s.nped, s.nped);
  return st;
}
