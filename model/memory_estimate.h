#pragma once
// What a sparse run of a model will need, estimated from its shape before
// the equations are built, and which part of the model needs most of it;
// for repgibbs-prep, which knows the shape of the data it prepares.
#include <cstdint>
#include <string>
#include <vector>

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
