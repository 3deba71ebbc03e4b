/*
 * Estimates the memory a sparse run will need from a model's shape and compares it with what the
 * machine offers. The estimate is split into a part for records, animals and vectors and a part
 * per effect, and MemoryWarning uses that split to say where most of the memory goes. Machine and
 * available memory come from /proc/meminfo, lowered to the control group's limit when one is set
 * and smaller.
 */
#include "model/memory_estimate.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

double MeminfoBytes(const std::string& wanted) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key, unit;
  double kilobytes = 0;
  // Reads key, number and unit in turn, taking the number as kilobytes; returns -1 when the file
  // cannot be read or the key never appears.
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == wanted) return kilobytes * 1024.0;
  }
  return -1.0;
}

// In a container the limit of its control group is what counts ("max", no
// limit, does not read as a number).
double CgroupLimitBytes(double* used) {
  std::ifstream limitFile("/sys/fs/cgroup/memory.max"), usedFile("/sys/fs/cgroup/memory.current");
  double limit = 0.0;
  *used = 0.0;
  // Returns -1 when either file fails to read or the limit is not positive; *used is set to 0
  // first, so it is never left unset.
  if (limitFile >> limit && usedFile >> *used && limit > 0.0) return limit;
  return -1.0;
}

std::string Size(double bytes) {
  char text[64];
  // Uses decimal units: 2.5e9 gives "2.5 GB" and 3e8 gives "300.0 MB".
  if (bytes >= 1e9) {
    std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  }
  return text;
}

}  // namespace

double AnimalElements(const ModelShape& m) {
  const double nfix = double(m.effects.size()), ncov = double(m.ncov);
  return 5.0 * double(m.nped) + 4.0 * (double(m.nanimdata) * (1.0 + ncov) + double(m.ndata) * nfix);
}

double LastLevelElements(const ModelShape& m, std::size_t k) {
  const EffectShape& f = m.effects[k];
  const double columns = EffectColumns(f);
  double cross = 0.0;
  for (std::size_t g = 0; g < m.effects.size(); ++g) {
    if (g != k) cross += std::min(EffectColumns(m.effects[g]), double(f.lastLevelRecords)) * columns;
  }
  return 2.0 * (2.0 * double(f.lastLevelAnimals) * columns + cross);
}

MemoryEstimate EstimateSparseRun(const ModelShape& m, FixedCoding coding) {
  MemoryEstimate e;
  const double ndata = double(m.ndata), nped = double(m.nped), nanimdata = double(m.nanimdata);
  const double nfix = double(m.effects.size()), ncov = double(m.ncov);
  // Records; half a dozen vectors over the equations and two over the
  // animals; while the equations are built, the records grouped by animal
  // and the pedigree indexed by animal; the entries of W every coding
  // stores.
  const double records = ndata * DataRecordBytes(nfix, ncov);
  const double vectors = 48.0 * (nped + nanimdata + 1.0 + ncov) + 16.0 * nped;
  const double building = 4.0 * ndata + 8.0 * nanimdata + 32.0 * nped;
  const double animalRows = kStoredEntryBytes * AnimalElements(m);
  constexpr double kProgram = 8e6;  // the program itself and its libraries
  e.animalBytes = records + vectors + building + animalRows;
  e.bytes = kProgram + e.animalBytes;
  for (std::size_t k = 0; k < m.effects.size(); ++k) {
    const EffectShape& f = m.effects[k];
    // Its columns' vectors, and with effect coding the long rows its last
    // level makes.
    const double columns = EffectColumns(f);
    // Reference coding adds nothing here, so under it an effect costs only its columns' vectors.
    const double lastLevel = coding == FixedCoding::kEffect ? kStoredEntryBytes * LastLevelElements(m, k) : 0.0;
    e.effectBytes.push_back(48.0 * columns + lastLevel);
    e.bytes += e.effectBytes.back();
  }
  return e;
}

std::string MemoryWarning(const ModelShape& shape, FixedCoding coding, double machineBytes) {
  const MemoryEstimate e = EstimateSparseRun(shape, coding);
  // No warning is given when the machine's size is unknown (negative, zero or NaN) or when the
  // estimate fits.
  if (!(machineBytes > 0.0) || e.bytes <= machineBytes) return "";
  std::size_t top = 0;
  // The first effect with the largest share wins ties, because the comparison is strict.
  for (std::size_t k = 1; k < e.effectBytes.size(); ++k) {
    if (e.effectBytes[k] > e.effectBytes[top]) top = k;
  }
  std::string what;
  // An effect is named only when its share exceeds the animal part.
  if (e.effectBytes.empty() || e.effectBytes[top] <= e.animalBytes) {
    what = "most of it goes to the " + std::to_string(shape.nped) + " pedigree animals and " +
           std::to_string(shape.ndata) + " records themselves";
  } else {
    const EffectShape& f = shape.effects[top];
    what = "most of it (about " + Size(e.effectBytes[top]) + ") goes to fixed effect " + f.name + ": " +
           std::to_string(f.levels) + " levels";
    if (coding == FixedCoding::kEffect) {
      what += ", and its last level has " + std::to_string(f.lastLevelRecords) + " records of " +
              std::to_string(f.lastLevelAnimals) + " animals, each of which meets every level of the effect in the "
              "equations";
    }
  }
  const std::string program =
      coding == FixedCoding::kEffect ? "repgibbs" : "repgibbs --fixed-coding " + std::string(FixedCodingName(coding));
  return program + " will need about " + Size(e.bytes) + " of memory for this model, more than the " +
         Size(machineBytes) + " of the machine; " + what;
}

double MachineMemoryBytes() {
  double used = 0.0;
  const double total = MeminfoBytes("MemTotal:"), limit = CgroupLimitBytes(&used);
  // For example, MemTotal 64 GB with a limit of 8 GB gives 8 GB; an unlimited group reads as -1
  // and leaves MemTotal.
  return limit > 0.0 && (total < 0.0 || limit < total) ? limit : total;
}

double AvailableMemoryBytes() {
  double available = MeminfoBytes("MemAvailable:"), used = 0.0;
  const double limit = CgroupLimitBytes(&used);
  // For example, a limit of 8 GB with 6 GB used and 40 GB MemAvailable gives 2 GB; at or over the
  // limit, MemAvailable stands.
  if (limit > used && (available < 0 || limit - used < available)) available = limit - used;
  return available;
}
