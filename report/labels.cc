#include "report/labels.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "io/run_error.h"

namespace {

// One character below 10, two up to 99, "**" when it does not fit.
std::string LabelNumber(std::int32_t n) {
  return n >= 0 && n < 100 ? std::to_string(n) : "**";
}

}  // namespace

std::string LevelLabel(std::int32_t effect, std::int32_t level) {
  return "ef" + LabelNumber(effect) + "lev" + LabelNumber(level);
}

std::string CovariateLabel(std::int32_t covariate) {
  if (covariate >= 0 && covariate < 10) return "cov " + std::to_string(covariate);
  if (covariate >= 10 && covariate < 100) return "cov" + std::to_string(covariate);
  return "cov**";
}

std::vector<std::string> BuildLabels(const RunSettings& s, std::int32_t nlabel, const std::string& scratchPath) {
  {
    std::ofstream out(scratchPath, std::ios::trunc);
    if (!out) throw RunError("cannot create the scratch file " + scratchPath);
    for (std::int32_t i = 1; i <= s.nfix; ++i) {
      const double levels = std::trunc(s.nlev[i - 1]);
      for (std::int32_t j = 1; j <= levels; ++j) out << LevelLabel(i, j) << '\n';
    }
    for (std::int32_t k = 1; k <= s.ncov; ++k) out << CovariateLabel(k) << '\n';
    if (!out.flush()) throw RunError("cannot write the scratch file " + scratchPath);
  }
  std::vector<std::string> labels;
  {
    std::ifstream in(scratchPath);
    std::string line;
    for (std::int32_t n = 1; n <= nlabel; ++n) {
      if (!std::getline(in, line)) {
        std::remove(scratchPath.c_str());
        throw RunError("the scratch file " + scratchPath + " ended after " + std::to_string(n - 1) + " of " +
                       std::to_string(nlabel) + " labels");
      }
      line.resize(kLabelWidth, ' ');
      labels.push_back(line);
    }
  }
  if (std::remove(scratchPath.c_str()) != 0) throw RunError("cannot delete the scratch file " + scratchPath);
  return labels;
}

std::string HeaderLine(const std::vector<std::string>& labels) {
  std::string header = "    ITER        VE          RSD           VA         VPe       MEAN ";
  if (!labels.empty()) header += "  ";
  for (const std::string& label : labels) header += "  " + label;
  return header;
}
