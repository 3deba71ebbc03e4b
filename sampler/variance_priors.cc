#include "sampler/variance_priors.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "io/short_value.h"

namespace {

// nu, S2 and nu S2 within [1e-100, 1e100]: the draw sums squares of the
// effects, which stay far from overflow and underflow at these scales;
// beyond them (S2 = 1e200) a chain stops at its first sweeps, or the scale
// of the full conditional is infinite.
constexpr double kLeast = 1e-100, kMost = 1e100;

// A finite number > 0 written whole (nothing before or after it).
std::optional<double> PositiveNumber(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno != 0 || !std::isfinite(v) || !(v > 0.0)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::string> ParsePrior(std::string_view text, VariancePriors& priors) {
  const std::string usage = "--prior takes NAME=nu,S2 with NAME one of VE, VA, VPe and nu, S2 numbers above 0 "
                            "(degrees of freedom and scale), e.g. --prior VA=4,2.0; not '" + std::string(text) + "'";
  const std::size_t equals = text.find('=');
  const std::size_t comma = text.find(',');
  if (equals == std::string_view::npos || comma == std::string_view::npos || comma < equals) return usage;
  const std::string_view name = text.substr(0, equals);
  std::optional<ScaledInverseChiSquare>* slot = name == "VE" ? &priors.ve
                                                : name == "VA" ? &priors.va
                                                : name == "VPe" ? &priors.vpe
                                                                : nullptr;
  if (slot == nullptr) return usage;
  const auto nu = PositiveNumber(std::string(text.substr(equals + 1, comma - equals - 1)));
  const auto s2 = PositiveNumber(std::string(text.substr(comma + 1)));
  if (!nu || !s2) return usage;
  const auto outside = [](double v) { return !(v >= kLeast && v <= kMost); };
  if (outside(*nu) || outside(*s2) || outside(*nu * *s2))
    return "--prior " + std::string(name) + ": nu, S2 and nu*S2 must lie between 1e-100 and 1e100 (" +
           (outside(*nu) ? "nu" : outside(*s2) ? "S2" : "nu*S2") + " does not), not '" + ShortValue(text) + "'";
  if (slot->has_value()) return "--prior " + std::string(name) + " is given twice";
  *slot = ScaledInverseChiSquare{*nu, *s2};
  return std::nullopt;
}

std::string DescribePriors(const VariancePriors& priors) {
  std::ostringstream out;
  out.precision(17);
  const auto one = [&](const char* name, const std::optional<ScaledInverseChiSquare>& p) {
    if (!p) return;
    if (out.tellp() > 0) out << ' ';
    out << name << '=' << p->nu << ',' << p->s2;
  };
  one("VE", priors.ve);
  one("VA", priors.va);
  one("VPe", priors.vpe);
  return out.str();
}
