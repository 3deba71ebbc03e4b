#pragma once
// Reading "pedi.txt" (animal, sire, dam; 0 for an unknown parent) and the
// inverse of the additive relationship matrix by Henderson's rules, with
// inbreeding ignored unless the coefficients are given.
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

// Reads exactly nped records, in file order. Throws UserError naming the
// file, line, record and field for a missing or unreadable value, an animal
// outside 1 .. nped, a parent outside 0 .. nped, or a record with exactly
// one known parent, an animal that is its own sire or dam, the same animal
// as sire and dam, or an animal that is its own ancestor (the loop and its
// lines are named). An animal listed more than once, or never, is reported
// on `warnings` and kept (the contributions of its records add up).
std::vector<PedigreeRecord> ReadPedigree(std::istream& in, const std::string& name, std::int32_t nped,
                                         std::ostream& warnings);

// Calls add(i, j, value) for each element contribution of one record, in a
// fixed order (Henderson's rules): with delta = 1 / (Mendelian sampling
// variance of the animal), +delta on the animal's diagonal, -delta/2
// between animal and each known parent, +delta/4 among the known parents
// (both orders of every off-diagonal pair); +1 on the diagonal of a founder.
// `inbreeding` holds F by animal (model/inbreeding.h); without it every F is
// 0 and both parents known give exactly 2, -1, 0.5.
template <typename Add>
void ForEachInverseContribution(const PedigreeRecord& rec, const double* inbreeding, Add&& add) {
  const std::int32_t a = rec.animal, s = rec.sire, d = rec.dam;
  if (s == 0 && d == 0) {
    add(a, a, 1.0);
    return;
  }
  const double fs = s != 0 && inbreeding != nullptr ? inbreeding[s] : 0.0;
  const double fd = d != 0 && inbreeding != nullptr ? inbreeding[d] : 0.0;
  if (s == 0 || d == 0) {
    // One known parent p: 1 / (3/4 - F(p)/4).
    const std::int32_t p = s != 0 ? s : d;
    const double delta = 1.0 / (0.75 - (fs + fd) * 0.25);
    add(a, a, delta);
    add(a, p, -(delta * 0.5));
    add(p, a, -(delta * 0.5));
    add(p, p, delta * 0.25);
    return;
  }
  const double delta = 1.0 / (0.5 - (fs + fd) * 0.25);
  const double half = -(delta * 0.5), quarter = delta * 0.25;
  add(a, a, delta);
  add(a, s, half);
  add(s, a, half);
  add(a, d, half);
  add(d, a, half);
  add(s, s, quarter);
  add(d, d, quarter);
  add(s, d, quarter);
  add(d, s, quarter);
}

template <typename Add>
void ForEachInverseContribution(const PedigreeRecord& rec, Add&& add) {
  ForEachInverseContribution(rec, nullptr, add);
}

// Adds every record's contributions into the zeroed nped x nped matrix.
// `inbreeding`: F by animal, or empty to ignore inbreeding.
void BuildInverseRelationship(const std::vector<PedigreeRecord>& pedigree, DenseMatrix& ainv,
                              const std::vector<double>& inbreeding = {});
