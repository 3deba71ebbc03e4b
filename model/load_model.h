#pragma once
// A model read from its files: the counts and the layout of its equations,
// its records and its pedigree, from which either engine is built. The
// program, the tests and the benchmarks all load through here.
//
// Loading keeps the order of a run: the counts and layout follow from the
// settings alone (so memory can be checked before anything is read); then
// "data.txt" is read and closed, the caller may take a step of its own (the
// dense engine assembles the data part of its equations there), and only
// then is "pedi.txt" opened and read. The sparse engine's equations are
// built once both are read (sampler/sparse_engine.h).
#include <functional>
#include <istream>
#include <memory>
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

// Opens one of the model's files when its turn comes; throws UserError when
// it cannot.
using OpenModelFile = std::function<std::shared_ptr<std::istream>()>;

// The step between the two files: the records are read, the pedigree not yet.
using AfterDataRead = std::function<void(const LoadedModel&)>;

// The counts and layout of checked settings; nothing is read or allocated
// beyond them.
LoadedModel DescribeModel(const RunSettings& settings, FixedCoding fixedCoding = FixedCoding::kEffect);

// Reads "data.txt" into the records, calls `afterData` (when given), then
// reads "pedi.txt". Warnings go to `warnings`; faults throw UserError.
void ReadModelFiles(LoadedModel& model, const OpenModelFile& openData, const OpenModelFile& openPedigree,
                    std::ostream& warnings, const AfterDataRead& afterData = nullptr);

// Both steps, from files already open (tests and benchmarks).
LoadedModel LoadModel(const RunSettings& settings, std::istream& data, std::istream& pedigree, std::ostream& warnings,
                      FixedCoding fixedCoding = FixedCoding::kEffect);

// The dense storage of a loaded model with the data part of its equations
// assembled; A^-1 is left to be built (its own records stay empty: the
// model's are used).
DenseStorage AssembleDenseEquations(const LoadedModel& model);

// The same with A^-1 built as well, inbreeding ignored.
DenseStorage AssembleDenseStorage(const LoadedModel& model);
