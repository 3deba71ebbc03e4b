#pragma once
// What a sparse run of a model will need, estimated from its shape before
// the equations are built, and which part of the model needs most of it;
// for repgibbs-prep, which knows the shape of the data it prepares.
#include <cstdint>
#include <string>
#include <vector>

// What the sparse engine stores, in bytes, the same to the estimate before a
// run and to the run's own check before it stores the equations: one stored
// entry of the equations (its column and value), and one record of data.txt
// (animal, observation, a level per fixed effect, a value per covariate).
inline constexpr double kStoredEntryBytes = 12.0;
inline double DataRecordBytes(double nfix, double ncov) { return 12.0 + 4.0 * nfix + 8.0 * ncov; }

struct EffectShape {
  std::string name;
  std::int64_t levels = 0;
  // A record at the last level has -1 in every column of its effect, so the
  // records and animals there fill rows as long as the effect.
  std::int64_t lastLevelRecords = 0;
  std::int64_t lastLevelAnimals = 0;
};

struct ModelShape {
  std::int64_t ndata = 0;
  std::int64_t nped = 0;
  std::int64_t nanimdata = 0;
  std::int64_t ncov = 0;
  std::vector<EffectShape> effects;
};

struct MemoryEstimate {
  double bytes = 0.0;        // the whole run, at its peak while the equations are built
  double animalBytes = 0.0;  // the part that grows with the animals and records
  std::vector<double> effectBytes;  // the part each fixed effect adds, in the order of ModelShape::effects
};

MemoryEstimate EstimateSparseRun(const ModelShape& shape);

// The warning when the estimate exceeds `machineBytes`, naming what takes
// most of it; "" when it fits.
std::string MemoryWarning(const ModelShape& shape, double machineBytes);

// Bytes of memory of this machine (MemTotal) and available to a process now
// (MemAvailable), or a negative value when they cannot be told.
double MachineMemoryBytes();
double AvailableMemoryBytes();
