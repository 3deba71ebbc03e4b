#pragma once
// A model read from its files: the counts and the layout of its equations,
// its records and its pedigree, from which either engine is built. The
// program reads the same files in the same order, with its memory checks in
// between (driver/run.cc); tests and benchmarks load through here.
#include <istream>
#include <ostream>
#include <vector>

#include "model/equation_layout.h"
#include "model/pedigree.h"
#include "model/run_settings.h"
#include "model/storage.h"

struct LoadedModel {
  RunSettings settings;
  DerivedCounts counts;
  EquationLayout layout;
  DataRecords records;
  std::vector<PedigreeRecord> pedigree;
};

// Reads "data.txt" and then "pedi.txt" for checked settings; warnings go to
// `warnings`, faults throw RunError as in a run.
LoadedModel LoadModel(const RunSettings& settings, std::istream& data, std::istream& pedigree, std::ostream& warnings);

// The dense storage of a loaded model with its equations assembled and A^-1
// built (its own records are left empty: the model's are used).
DenseStorage AssembleDenseStorage(const LoadedModel& model);
