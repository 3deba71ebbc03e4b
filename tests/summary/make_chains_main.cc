// Writes synthetic Results files for the HTML rendering check:
//   summary-make-chains DIR CHAINS ROWS [SCALE VPE_SPREAD LEVELS]
// gives DIR/chain1.txt ... with two effects and two covariates; SCALE
// multiplies the variances (a trait in other units), VPE_SPREAD is the sd
// of log VPe (1.5: a long right tail), LEVELS those of the first effect.
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "synthetic_chains.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 7) {
    std::cerr << "usage: summary-make-chains DIR CHAINS ROWS [SCALE VPE_SPREAD LEVELS]\n";
    return 2;
  }
  const std::string dir = argv[1];
  const int chains = std::atoi(argv[2]);
  summary::SyntheticResults settings;
  settings.rows = static_cast<std::size_t>(std::atol(argv[3]));
  settings.effectLevels = {3, 4};
  settings.covariates = 2;
  if (argc == 7) {
    settings.varianceScale = std::atof(argv[4]);
    settings.vpeSpread = std::atof(argv[5]);
    settings.effectLevels[0] = static_cast<std::size_t>(std::atol(argv[6]));
  }
  for (int c = 1; c <= chains; ++c) {
    settings.seed = static_cast<std::uint64_t>(c);
    std::ofstream out(dir + "/chain" + std::to_string(c) + ".txt");
    out << summary::SyntheticResultsText(settings);
    if (!out) {
      std::cerr << "cannot write " << dir << "/chain" << c << ".txt\n";
      return 1;
    }
  }
  return 0;
}
