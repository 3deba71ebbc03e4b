/*
 * Produces the column labels by writing them to a scratch file and reading them back, so each
 * label returns as one line cut or padded to kLabelWidth. The scratch file is deleted on success
 * and also when it runs short.
 */
#include "report/labels.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "io/user_error.h"

std::vector<std::string> BuildLabels(const RunSettings& s, std::int32_t nlabel, const std::string& scratchPath) {
  {
    std::ofstream out(scratchPath, std::ios::trunc);
    if (!out) {
      throw UserError("cannot create the scratch file " + scratchPath + " (" + std::strerror(errno) +
                     "): the program writes the column labels there and removes it, so the folder must be writable");
    }
    for (std::int32_t i = 1; i <= s.nfix; ++i) {
      // Level counts are held as reals and truncated, so 3.7 gives labels 1 to 3 for that effect.
      const double levels = std::trunc(s.nlev[i - 1]);
      for (std::int32_t j = 1; j <= levels; ++j) out << LevelLabel(i, j) << '\n';
    }
    for (std::int32_t k = 1; k <= s.ncov; ++k) out << CovariateLabel(k) << '\n';
    if (!out.flush()) throw UserError("cannot write the scratch file " + scratchPath);
  }
  std::vector<std::string> labels;
  {
    std::ifstream in(scratchPath);
    std::string line;
    for (std::int32_t n = 1; n <= nlabel; ++n) {
      if (!std::getline(in, line)) {
        std::remove(scratchPath.c_str());
        throw UserError("the scratch file " + scratchPath + " ended after " + std::to_string(n - 1) + " of " +
                       std::to_string(nlabel) + " labels");
      }
      line.resize(kLabelWidth, ' ');
      labels.push_back(line);
    }
  }
  if (std::remove(scratchPath.c_str()) != 0) throw UserError("cannot delete the scratch file " + scratchPath);
  return labels;
}
