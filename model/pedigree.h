#pragma once
// Reading "pedi.txt" (animal, sire, dam; 0 for an unknown parent) and the
// inverse of the additive relationship matrix by Henderson's rules, with
// inbreeding ignored.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "model/storage.h"

struct PedigreeRecord {
  std::int32_t animal = 0;
  std::int32_t sire = 0;
  std::int32_t dam = 0;
};

// Reads exactly nped records, in file order. Throws RunError naming the
// file, line, record and field for a missing or unreadable value, an animal
// outside 1 .. nped, a parent outside 0 .. nped, or a record with exactly
// one known parent, an animal that is its own sire or dam, the same animal
// as sire and dam, or an animal that is its own ancestor (the loop and its
// lines are named). An animal listed more than once, or never, is reported
// on `warnings` and kept (the contributions of its records add up).
std::vector<PedigreeRecord> ReadPedigree(std::istream& in, const std::string& name, std::int32_t nped,
                                         std::ostream& warnings);

// Calls add(i, j, value) for each element contribution of one record, in a
// fixed order: +1 on the diagonal of a founder; for known parents +2 on the
// animal's diagonal, -1 between animal and each parent, +0.5 among the
// parents (both orders of every off-diagonal pair).
template <typename Add>
void ForEachInverseContribution(const PedigreeRecord& rec, Add&& add) {
  const std::int32_t a = rec.animal, s = rec.sire, d = rec.dam;
  if (s == 0 && d == 0) {
    add(a, a, 1.0);
    return;
  }
  add(a, a, 2.0);
  add(a, s, -1.0);
  add(s, a, -1.0);
  add(a, d, -1.0);
  add(d, a, -1.0);
  add(s, s, 0.5);
  add(d, d, 0.5);
  add(s, d, 0.5);
  add(d, s, 0.5);
}

// Adds every record's contributions into the zeroed nped x nped matrix.
void BuildInverseRelationship(const std::vector<PedigreeRecord>& pedigree, DenseMatrix& ainv);
