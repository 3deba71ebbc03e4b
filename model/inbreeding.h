#pragma once
// Inbreeding coefficients of every pedigree animal by the algorithm of
// Meuwissen, T. H. E. & Luo, Z. (1992). Computing inbreeding coefficients in
// large populations. Genetics Selection Evolution 24, 305-313.
//
// With A = L D L' (L lower triangular with unit diagonal once parents come
// before their offspring, D the Mendelian sampling variances), the diagonal
// A(i, i) = 1 + F(i) is the sum of L(i, j)^2 D(j) over i and its ancestors
// j. For each animal the ancestors are visited from the youngest down,
// passing half of L(i, j) to each parent of j, so that the work per animal
// grows with its number of ancestors, not with the pedigree size. Full sibs
// (the same parents) share one F, computed once.
//
// D(j), the Mendelian sampling variance, is 1/2 - (F(sire) + F(dam))/4 with
// both parents known, 3/4 - F(parent)/4 with one, and 1 with none.
#include <cstdint>
#include <string>
#include <vector>

#include "model/pedigree.h"

// F(a) for a = 1 .. nped (element 0 unused, 0). Animals may be numbered and
// listed in any order; an animal never listed is a founder. Throws UserError
// naming `fileName` when an animal is listed with two different pairs of
// parents or is its own ancestor.
std::vector<double> InbreedingCoefficients(const std::vector<PedigreeRecord>& pedigree, std::int32_t nped,
                                           const char* fileName);

// The Mendelian sampling variance of an animal from its parents' F (0 for an
// unknown parent, who then does not count).
inline double MendelianSamplingVariance(const PedigreeRecord& rec, const double* inbreeding) {
  const double fs = rec.sire != 0 && inbreeding != nullptr ? inbreeding[rec.sire] : 0.0;
  const double fd = rec.dam != 0 && inbreeding != nullptr ? inbreeding[rec.dam] : 0.0;
  if (rec.sire != 0 && rec.dam != 0) return 0.5 - (fs + fd) * 0.25;
  if (rec.sire != 0 || rec.dam != 0) return 0.75 - (fs + fd) * 0.25;
  return 1.0;
}

// "Inbreeding: 120 of 400 animals inbred, mean F 0.0123, largest F 0.25"
std::string InbreedingLine(const std::vector<double>& inbreeding);
