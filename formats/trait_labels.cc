/*
 * Builds the parameter names of a multi-trait run by joining a kind's letters to trait numbers,
 * for variances, covariances, correlations and per-trait columns; CovarianceLabels walks every
 * kind's upper triangle.
 */
#include "formats/trait_labels.h"

std::string CovarianceKindLetters(CovarianceKind kind) {
  switch (kind) {
    case CovarianceKind::kResidual:
      return "E";
    case CovarianceKind::kAdditive:
      return "A";
    case CovarianceKind::kPermanent:
      return "Pe";
  }
  // Reached only for a value outside the three enumerators, and the label then has no kind
  // letters.
  return "";
}

// Built by appending: g++ 12 warns wrongly (-Wrestrict) on "literal" + string.
std::string CovarianceLabel(CovarianceKind kind, int i, int j) {
  std::string label(i == j ? "V" : "C");
  label += CovarianceKindLetters(kind);
  label += '_';
  label += std::to_string(i);
  if (i != j) {
    label += '_';
    label += std::to_string(j);
  }
  return label;
}

std::vector<std::string> CovarianceLabels(int traits) {
  std::vector<std::string> labels;
  for (CovarianceKind kind : kCovarianceKinds) {
    for (int i = 1; i <= traits; ++i) {
      // Starting j at i keeps the upper triangle. For traits = 2 each kind gives VE_1, CE_1_2,
      // VE_2, which makes 9 labels for the three kinds. A traits value of 0 or less gives none.
      for (int j = i; j <= traits; ++j) labels.push_back(CovarianceLabel(kind, i, j));
    }
  }
  return labels;
}

std::string TraitColumnName(const std::string& name, int trait) {
  std::string column = name;
  column += '_';
  column += std::to_string(trait);
  return column;
}

std::string CorrelationName(CovarianceKind kind, int i, int j) {
  std::string name("r");
  name += CovarianceKindLetters(kind);
  name += '_';
  name += std::to_string(i);
  name += '_';
  name += std::to_string(j);
  return name;
}
