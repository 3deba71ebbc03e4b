#include "model/storage.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "io/run_error.h"

namespace {
std::int64_t Extent(std::int64_t n) { return n > 0 ? n : 0; }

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
  m.stride = m.cols + 1;
  m.values.assign(static_cast<std::size_t>((m.rows + 1) * m.stride), 0.0);
  return m;
}

std::vector<double> MakeVector(std::int64_t n) { return std::vector<double>(static_cast<std::size_t>(Extent(n) + 1), 0.0); }

DataRecords CreateDataRecords(const RunSettings& s) {
  DataRecords d;
  const std::size_t n = static_cast<std::size_t>(Extent(s.ndata) + 1);
  d.animal.assign(n, 0.0);
  d.levels.assign(n * static_cast<std::size_t>(Extent(s.nfix) + 1), 0);
  d.covariates.assign(n * static_cast<std::size_t>(Extent(s.ncov) + 1), 0.0);
  d.observation.assign(n, 0.0);
  d.covariateMeans = MakeVector(s.ncov);
  d.additivePosition.assign(n, 0);
  d.permanentPosition.assign(n, 0);
  return d;
}

double DenseStorageBytes(const RunSettings& s, const DerivedCounts& c) {
  const double neq = double(Extent(c.neq) + 1);
  const double nped = double(Extent(s.nped) + 1);
  const double ndata = double(Extent(s.ndata) + 1);
  const double matrices = 2.0 * neq * neq + nped * nped + ndata * double(Extent(c.nfixcol) + 1);
  const double records = ndata * (3.0 + double(Extent(s.ncov)) + 0.5 * double(Extent(s.nfix)) + 1.0);
  return 8.0 * (matrices + records + 3.0 * neq);
}

double SparseStorageFloorBytes(const RunSettings& s, const DerivedCounts& c) {
  const double ndata = double(Extent(s.ndata));
  const double records = ndata * (32.0 + 4.0 * double(Extent(s.nfix)) + 8.0 * double(Extent(s.ncov)));
  const double design = 12.0 * ndata * double(Extent(s.nfix) + Extent(s.ncov));
  const double entries = 12.0 * (double(Extent(c.neq)) + double(Extent(s.nped)));
  return records + design + entries + 48.0 * double(Extent(c.neq));
}

double AvailableMemoryBytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  double kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == "MemAvailable:") return kilobytes * 1024.0;
  }
  return -1.0;
}

void CheckMemory(double bytesNeeded, const std::string& engineAdvice) {
  const double available = AvailableMemoryBytes();
  if (available > 0 && bytesNeeded > available) {
    throw RunError("this model needs " + Gigabytes(bytesNeeded) + " of memory, but only " + Gigabytes(available) +
                   " is available" + engineAdvice);
  }
}

DenseStorage CreateDenseStorage(const RunSettings& s, const DerivedCounts& c) {
  DenseStorage st;
  st.records = CreateDataRecords(s);
  st.mme.c = MakeDenseMatrix(c.neq, c.neq);
  st.mme.r = MakeVector(c.neq);
  st.solution = MakeVector(c.neq);
  st.working = MakeDenseMatrix(c.neq, c.neq);
  st.design = MakeDenseMatrix(s.ndata, c.nfixcol);
  st.report = MakeVector(c.nrep);
  st.ainv = MakeDenseMatrix(s.nped, s.nped);
  return st;
}
