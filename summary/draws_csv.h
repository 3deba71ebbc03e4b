#pragma once
// Every kept draw as a tidy table for R or Python: one row per draw.
#include <string>

#include "draw_set.h"

namespace summary {

// Header "chain,sample,VE,RSD,VA,VPe,VP,h2,rep,c2,MEAN,ef1lev1,...,cov1,...":
// the chain (1 = the first file given), the saved-sample number in its
// Results.txt, then every parameter in the report's order. Values are
// written with 10 significant digits (the Results.txt values exactly), NA
// for a value printed as asterisks; read.csv and pandas.read_csv load it
// without options.
std::string FormatDrawsCsv(const DrawSet& draws);

// The draws table keeps its machine-friendly column names; when levels
// have the breeder's names, a small table beside it maps them:
// "column,label" (ef1lev2,herd: Hof Müller), written to draws.labels.csv
// for draws.csv. Empty when no level has a name.
std::string FormatDrawsLabels(const DrawSet& draws);
std::string DrawsLabelsPath(const std::string& drawsCsvPath);

}  // namespace summary
