/*
 * Reads, prints and resolves the command-line priors of the residual, additive and permanent
 * covariance matrices, and turns a resolved prior and a matrix of cross-products into the inverse
 * Wishart parameters a draw needs. ParseCovariancePrior fills the optional slots of
 * CovariancePriors, and ResolveCovariancePriors must run before CovarianceFullConditional, which
 * stops on an unresolved "weak" prior. Under half-t, HalfTInverseARates gives the rates from which
 * 1/a_k is drawn before the full conditional is formed with them. FewestCovarianceElements reuses
 * CovarianceFullConditional with zero cross-products.
 */
#include "sampler/covariance_priors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "io/user_error.h"

namespace {

// A finite number written whole (nothing before or after it).
std::optional<double> Number(const std::string& text) {
  // strtod accepts empty text as 0 and skips leading spaces, so both are refused here to keep the
  // number whole.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // The end pointer must reach the terminator; errno catches out-of-range values and isfinite
  // drops "inf" and "nan".
  if (*end != '\0' || errno != 0 || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Every comma splits and empty pieces are kept: "2,,1" gives three parts, and a trailing comma
// gives a last empty part that Number then refuses.
std::vector<std::string> SplitCommas(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    parts.emplace_back(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) return parts;
    from = comma + 1;
  }
}

}  // namespace

// Only the text after the first '=' is compared, so the name before it is not checked here.
bool NamesCovariancePrior(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view word = text.substr(equals + 1);
  return word == kFlatPrior || word == kWeakPrior || word == kHalfTPrior;
}

std::optional<std::string> ParseCovariancePrior(std::string_view text, int traits, CovariancePriors& priors) {
  // The number of upper-triangle values: 3 for two traits, 6 for three.
  const int values = traits * (traits + 1) / 2;
  const std::string usage =
      "with --traits " + std::to_string(traits) +
      ", --prior takes NAME=nu,S with NAME one of VE (or R0), VA (or G0), VPe (or P0), nu above 0 and S the " +
      std::to_string(values) + " values of the upper triangle of a positive definite scale matrix, row by row (" +
      (traits == 2 ? std::string("s11,s12,s22") : std::string("s11,s12,...,s1T,s22,...,sTT")) +
      "), e.g. --prior VA=" + std::to_string(traits + 2) + "," +
      (traits == 2 ? std::string("2,0.5,1") : std::string("2,...")) + ", or NAME=" + std::string(kFlatPrior) +
      " (p(V) = 1, the default), NAME=" + std::string(kWeakPrior) + " or NAME=" + std::string(kHalfTPrior) + "; not '" + std::string(text) + "'";
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return usage;
  const std::string_view name = text.substr(0, equals);
  std::optional<CovariancePrior>* slot = (name == "VE" || name == "R0")    ? &priors.residual
                                         : (name == "VA" || name == "G0")  ? &priors.additive
                                         : (name == "VPe" || name == "P0") ? &priors.permanent
                                                                           : nullptr;
  if (slot == nullptr) return usage;
  // A second prior for the same matrix is refused, aliases included: "VA=flat" then "G0=weak" is
  // an error, and the slot is written only on success.
  const auto store = [&](const CovariancePrior& prior) -> std::optional<std::string> {
    if (slot->has_value()) return "--prior " + std::string(name) + " is given twice";
    *slot = prior;
    return std::nullopt;
  };
  const std::string_view word = text.substr(equals + 1);
  if (word == kFlatPrior) return store({CovariancePriorKind::kFlat, 0.0, {}});
  if (word == kWeakPrior) return store({CovariancePriorKind::kWeak, 0.0, {}});
  if (word == kHalfTPrior) return store({CovariancePriorKind::kHalfT, 0.0, {}});
  // For two traits "VA=4,1,0.2,1" splits into four parts: nu and three scale values.
  const std::vector<std::string> parts = SplitCommas(text.substr(equals + 1));
  if (int(parts.size()) != values + 1) return usage;
  const auto nu = Number(parts[0]);
  // Number has already made nu finite, so this refuses zero and negatives.
  if (!nu || !(*nu > 0.0)) return usage;
  CovariancePrior prior;
  prior.nu = *nu;
  prior.scale = ZeroTraitMatrix(traits);
  // parts[0] is nu, so the scale values start at 1; row by row, j from i, gives s11, s12, s22 for
  // two traits, each mirrored below the diagonal.
  std::size_t k = 1;
  for (int i = 0; i < traits; ++i) {
    for (int j = i; j < traits; ++j) {
      const auto v = Number(parts[k++]);
      if (!v) return usage;
      prior.scale(i, j) = *v;
      prior.scale(j, i) = *v;
    }
  }
  TraitMatrix l;
  // Positive definiteness is tested by whether a Cholesky factor exists; the factor itself is not
  // used.
  if (!CholeskyLower(prior.scale, l)) {
    // The substring skips the name, '=', nu and its comma, so the message quotes only the scale
    // values.
    return "--prior " + std::string(name) + ": the scale matrix " + std::string(text.substr(equals + 1 + parts[0].size() + 1)) +
           " is not positive definite (every variance above 0 and every correlation it implies within -1 .. 1)";
  }
  return store(prior);
}

namespace {

// The prior of a matrix: as given, or the default, flat.
CovariancePriorKind KindOf(const std::optional<CovariancePrior>& prior) {
  return prior ? prior->kind : CovariancePriorKind::kFlat;
}

}  // namespace

// Inverse Wishart priors print nu and then the upper triangle in the order ParseCovariancePrior
// reads, with 17 significant digits so the text reads back to the same doubles.
std::string DescribeCovariancePrior(const std::optional<CovariancePrior>& prior) {
  const CovariancePriorKind kind = KindOf(prior);
  if (kind == CovariancePriorKind::kWeak) return std::string(kWeakPrior);
  if (kind == CovariancePriorKind::kFlat) return std::string(kFlatPrior);
  if (kind == CovariancePriorKind::kHalfT) return std::string(kHalfTPrior);
  std::ostringstream out;
  out.precision(17);
  out << prior->nu;
  for (int i = 0; i < prior->scale.n; ++i) {
    for (int j = i; j < prior->scale.n; ++j) out << ',' << prior->scale(i, j);
  }
  return out.str();
}

std::string DescribeCovariancePriors(const CovariancePriors& priors) {
  std::string text;
  const auto one = [&](const char* name, const std::optional<CovariancePrior>& prior) {
    // Flat priors, given or by default, are left out, so all-flat priors give empty text.
    if (KindOf(prior) == CovariancePriorKind::kFlat) return;
    text += std::string(text.empty() ? "" : " ") + name + "=" + DescribeCovariancePrior(prior);
  };
  one("VE", priors.residual);
  one("VA", priors.additive);
  one("VPe", priors.permanent);
  return text;
}

CovariancePriors ResolveCovariancePriors(const CovariancePriors& priors,
                                         const std::vector<double>& observationVariances) {
  // The number of traits comes from the length of observationVariances.
  const int traits = int(observationVariances.size());
  const auto resolve = [&](const std::optional<CovariancePrior>& prior) {
    const CovariancePriorKind kind = KindOf(prior);
    if (kind == CovariancePriorKind::kInverseWishart) return *prior;
    if (kind == CovariancePriorKind::kFlat) return CovariancePrior{CovariancePriorKind::kFlat, 0.0, {}};
    if (kind == CovariancePriorKind::kHalfT) {
      // A_k^2 = (10 SD)^2 = 100 times the observed variance.
      CovariancePrior halfT{CovariancePriorKind::kHalfT, kHalfTDegrees, ZeroTraitMatrix(traits)};
      const double squaredScale = kHalfTScaleInStandardDeviations * kHalfTScaleInStandardDeviations;
      // With an observed variance of 4, A_k^2 = 100 * 4 = 400; the off-diagonal elements stay
      // zero.
      for (int t = 0; t < traits; ++t) halfT.scale(t, t) = squaredScale * observationVariances[std::size_t(t)];
      return halfT;
    }
    // "weak" becomes an inverse Wishart: for two traits with observed variances 4 and 9, nu = 3
    // and S0 = diag(0.4, 0.9).
    CovariancePrior weak{CovariancePriorKind::kInverseWishart, double(traits) + 1.0, ZeroTraitMatrix(traits)};
    for (int t = 0; t < traits; ++t) weak.scale(t, t) = kWeakPriorShare * observationVariances[std::size_t(t)];
    return weak;
  };
  return CovariancePriors{resolve(priors.residual), resolve(priors.additive), resolve(priors.permanent)};
}

InverseWishartParameters CovarianceFullConditional(const TraitMatrix& s, std::int32_t n, const CovariancePrior& prior,
                                                   const TraitVector& inverseA) {
  InverseWishartParameters p;
  // The scale starts as s: unchanged under flat, and with the off-diagonal elements kept under
  // half-t.
  p.scale = s;
  if (prior.kind == CovariancePriorKind::kFlat) {
    // For example, n = 10 and T = 2 give 7 degrees of freedom.
    p.nu = double(n) - double(s.n) - 1.0;
    return p;
  }
  if (prior.kind == CovariancePriorKind::kHalfT) {
    // IW(n + nu + T - 1, S + 2 nu diag(1/a)).
    p.nu = double(n) + prior.nu + double(s.n) - 1.0;
    // inverseA defaults to zeros, so a call without it leaves the scale at s but still gives the
    // right degrees of freedom.
    for (int k = 0; k < s.n; ++k) p.scale(k, k) = s(k, k) + (2.0 * prior.nu) * inverseA[std::size_t(k)];
    return p;
  }
  if (prior.kind != CovariancePriorKind::kInverseWishart) InternalError("a covariance prior left unresolved");
  // nu0 counts as that many extra elements, and nu0 S0 is added to every element of s.
  p.nu = double(n) + prior.nu;
  for (int i = 0; i < s.n; ++i) {
    for (int j = 0; j < s.n; ++j) p.scale(i, j) = s(i, j) + prior.nu * prior.scale(i, j);
  }
  return p;
}

TraitVector HalfTInverseARates(const TraitMatrix& current, const CovariancePrior& prior) {
  if (prior.kind != CovariancePriorKind::kHalfT) InternalError("half-t rates asked of another prior");
  TraitMatrix l;
  if (!CholeskyLower(current, l)) InternalError("a covariance matrix of the chain is not positive definite");
  const TraitMatrix inverse = InverseFromCholesky(l);
  TraitVector rates{};
  // The diagonal of the resolved scale holds A_k^2, so 1.0 / scale(k, k) is the 1/A_k^2 term.
  for (int k = 0; k < current.n; ++k) rates[std::size_t(k)] = prior.nu * inverse(k, k) + 1.0 / prior.scale(k, k);
  return rates;
}

std::int32_t FewestCovarianceElements(int traits, const CovariancePrior& prior) {
  // nu(n) = n + nu(0) > T - 1 for n above T - 1 - nu(0).
  const double atZero = CovarianceFullConditional(ZeroTraitMatrix(traits), 0, prior).nu;
  // Flat with T = 2: nu(0) = -3, floor(2 - 1 + 3) + 1 = 5, and n = 5 gives nu = 2 > 1. Weak with T
  // = 2: nu(0) = 3, which gives -1, raised to 3 below.
  const double fewest = std::floor(double(traits) - 1.0 - atZero) + 1.0;
  return std::int32_t(std::max(3.0, fewest));
}
