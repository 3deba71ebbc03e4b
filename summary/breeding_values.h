#pragma once
// The breeding values of a run, from its Solutions.txt, ranked for the
// HTML report: best and worst animals with their SD and reliability, and
// how the reliabilities are spread; for a run with several traits, each
// trait ranked on its own.
#include <cstddef>
#include <string>
#include <vector>

#include "formats/solutions_reader.h"

namespace summary {

struct BreedingValues {
  std::string source;               // the Solutions.txt given; empty: none given
  std::vector<std::string> chains;  // the Solutions files pooled (formats/pooled_solutions.h)
  std::vector<SolutionRow> animals;  // the additive rows, in the order of the file
  // One ranking per trait (one for a single-trait run): indices into
  // `animals`, highest posterior mean of that trait first.
  std::vector<std::vector<std::size_t>> rankings;
  std::vector<std::string> animalIds;  // the breeder's identifier by program number - 1; empty: none
};

// Reads the Solutions file of every chain of the run (chain 1's file stands
// for all) and pools them. Throws UserError naming the file, line and field.
BreedingValues ReadBreedingValues(const std::string& path);

// The report's section: top and bottom animals and a histogram of the
// reliabilities, trait by trait. Empty when no Solutions.txt was given.
std::string BreedingValuesHtml(const BreedingValues& values, std::size_t shown = 10);

}  // namespace summary
