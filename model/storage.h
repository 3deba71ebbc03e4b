#pragma once
// Dense working storage of a run, created once after the dialogue and kept
// until the program ends. Every vector and matrix is indexed from 1, as the
// equation positions, records and animals are numbered; element 0 (row and
// column 0 of a matrix) is allocated and never used.
#include <cstdint>
#include <string>
#include <vector>

#include "model/equation_layout.h"
#include "model/memory_estimate.h"
#include "model/run_settings.h"

struct DenseMatrix {
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  std::int64_t stride = 1;     // cols + 1
  std::vector<double> values;  // (rows + 1) x (cols + 1), row-major

  double& operator()(std::int64_t i, std::int64_t j) { return values[i * stride + j]; }
  double operator()(std::int64_t i, std::int64_t j) const { return values[i * stride + j]; }
  double* Row(std::int64_t i) { return values.data() + i * stride; }
  const double* Row(std::int64_t i) const { return values.data() + i * stride; }
};

// A zeroed rows x cols matrix; a negative extent counts as 0.
DenseMatrix MakeDenseMatrix(std::int64_t rows, std::int64_t cols);

// A zeroed vector for indices 1 .. n (n < 0 counts as 0).
std::vector<double> MakeVector(std::int64_t n);

// The records of "data.txt", field by field, record i (1 .. ndata) at index
// i (element 0 unused): with one fixed effect and one covariate a record
// takes 24 bytes.
struct DataRecords {
  std::int32_t nfix = 0;  // levels on each record
  std::int32_t ncov = 0;  // covariates on each record
  // The animal whose effects the record meets, 1 .. nanimdata: its number as
  // read, truncated toward zero. Its equation positions are nfixcol + animal
  // and nfixcol + nped + animal.
  std::vector<std::int32_t> animal;
  std::vector<std::int32_t> levels;  // record i's level of effect j at i * nfix + j - 1
  std::vector<double> covariates;    // record i's covariate k at i * ncov + k - 1
  std::vector<double> observation;
  std::vector<double> covariateMeans;  // 1 .. ncov
  double effectBound = 0.0;            // mean + 10 standard deviations of the observations
  // With several traits (traits > 0) the observations are here instead:
  // trait t (0-based) of record i at i * traits + t (0 where missing),
  // which traits each record has (bit t: observed) and each trait's bound
  // on the effects (the mean plus 10 standard deviations of its observed
  // values).
  std::int32_t traits = 0;
  std::vector<double> traitObservations;
  std::vector<std::uint32_t> observedTraits;
  std::vector<double> traitBounds;
};

inline std::int32_t LevelOf(const DataRecords& r, std::int32_t i, std::int32_t j) {
  return r.levels[std::size_t(i) * std::size_t(r.nfix) + std::size_t(j - 1)];
}
inline double CovariateOf(const DataRecords& r, std::int32_t i, std::int32_t k) {
  return r.covariates[std::size_t(i) * std::size_t(r.ncov) + std::size_t(k - 1)];
}
inline std::int32_t AdditivePositionOf(const EquationLayout& l, const DataRecords& r, std::int32_t i) {
  return AdditivePosition(l, r.animal[std::size_t(i)]);
}
inline std::int32_t PermanentPositionOf(const EquationLayout& l, const DataRecords& r, std::int32_t i) {
  return PermanentPosition(l, r.animal[std::size_t(i)]);
}

struct MixedModelEquations {
  DenseMatrix c;          // neq x neq, both triangles
  std::vector<double> r;  // 1 .. neq
};

struct DenseStorage {
  DataRecords records;
  DenseMatrix design;  // ndata x nfixcol
  MixedModelEquations mme;
  DenseMatrix ainv;              // nped x nped
  std::vector<double> solution;  // 1 .. neq
  std::vector<double> report;    // 1 .. nrep
};

// Bytes each chain beyond the first adds: its solution, report vector and
// posterior moments, and with the dense engine its own working matrix.
double ExtraChainBytes(const DerivedCounts& counts, bool ownWorkingMatrix);

// Bytes the dense storage of this model needs.
double DenseStorageBytes(const RunSettings& settings, const DerivedCounts& counts);

// Bytes of the records of "data.txt" as DataRecords holds them.
double DataRecordsBytes(const RunSettings& settings);

// Bytes a sparse run holds at the least while its chain runs: the records,
// every vector over the equations, animals and records that the engine, the
// chain and the solutions keep, and `storedEntries` stored elements of W
// off its diagonal (0 before they are counted, when the files decide them),
// so this is a floor: a model above it cannot fit, one below it may.
double SparseStorageFloorBytes(const RunSettings& settings, const DerivedCounts& counts,
                               std::int64_t storedEntries = 0);

// Stops the run with a message naming the size when the storage would not
// fit in the memory available, before anything is allocated; `floorOnly`
// says the size is the least the model needs.
void CheckMemory(double bytesNeeded, const std::string& engineAdvice, bool floorOnly = false);

// Stops the run right after the answer to a count question when the answers
// so far already imply more memory than is available (the sparse floor, the
// level counts and the labels; counts not yet asked count as 0), so that an
// absurd answer never allocates. Names the question, the answer, the size
// and the memory available.
void CheckAnswerFitsMemory(const RunSettings& answersSoFar, const std::string& prompt, const std::string& answer);

// Stops the run when "data.txt" or "pedi.txt" (sizes in bytes; negative when
// unknown) cannot hold the records the answers describe (each value takes at
// least one character and one separator) and the storage for those records
// would be many times the file: answers that would allocate for records the
// file cannot have. A file that merely ends early is reported by its reader.
void CheckFilesCanHoldTheRecords(const RunSettings& settings, std::int64_t dataBytes, std::int64_t pedigreeBytes);

DenseStorage CreateDenseStorage(const RunSettings& settings, const DerivedCounts& counts);

// The same without the records, for a model that holds them elsewhere.
DenseStorage CreateDenseEquationStorage(const RunSettings& settings, const DerivedCounts& counts);

// No records yet, with room for all of them: the reader appends them, so
// no storage is filled before it is written.
DataRecords CreateDataRecords(const RunSettings& settings);
