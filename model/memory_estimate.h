#pragma once
// What a sparse run of a model will need, estimated from its shape before
// the equations are built, and which part of the model needs most of it;
// for repgibbs-prep, which knows the shape of the data it prepares.
#include <cstdint>
#include <string>
#include <vector>

#include "model/fixed_coding.h"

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

// The columns of the equations that code an effect: one fewer than its levels.
inline double EffectColumns(const EffectShape& f) { return double(f.levels > 1 ? f.levels - 1 : 0); }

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

// The elements of W off its diagonal that any coding stores: A^-1's in the
// additive block (about 5 per animal), and the fixed columns the records of
// each animal meet, in its additive and permanent environmental rows and in
// those columns' rows.
double AnimalElements(const ModelShape& shape);

// The elements of W off its diagonal that effect `k`'s last level adds with
// effect coding, where each record there meets every column of the effect:
// the additive and permanent environmental rows of the animals with such a
// record run across all its columns, and so do the rows of the other
// effects' levels that meet the last level; each is stored in both
// triangles. With reference coding the last level meets no column and adds
// none of them.
double LastLevelElements(const ModelShape& shape, std::size_t k);

MemoryEstimate EstimateSparseRun(const ModelShape& shape, FixedCoding coding);

// The warning when the estimate of a run with `coding` exceeds
// `machineBytes`, naming what takes most of it; "" when it fits.
std::string MemoryWarning(const ModelShape& shape, FixedCoding coding, double machineBytes);

// Bytes of memory of this machine (MemTotal) and available to a process now
// (MemAvailable), or a negative value when they cannot be told.
double MachineMemoryBytes();
double AvailableMemoryBytes();
