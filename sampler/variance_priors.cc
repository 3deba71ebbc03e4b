/*
 * Reads command-line priors of the form NAME=nu,S2 into VariancePriors, finds the prior of a
 * random effect, and writes the priors back out as text. ParsePrior splits the text at its first
 * '=' and first ','. It maps the name to one of the three fixed slots or to a random-effect
 * number, checks both numbers, and refuses a second prior for the same name. DescribePriors lists
 * VE, VA and VPe, then the Vef entries in the order given.
 */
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
  // strtod would skip leading white space by itself, so a blank at the start is refused here.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // A non-NUL end means trailing text, as in "2x". ERANGE catches overflow such as "1e400", and
  // isfinite refuses "inf" and "nan".
  if (*end != '\0' || errno != 0 || !std::isfinite(v) || !(v > 0.0)) return std::nullopt;
  return v;
}

// K of "Vef<K>": a whole number from 1 written without sign or leading
// zero; 0 when `name` is not one.
std::int32_t RandomEffectOfName(std::string_view name) {
  if (!name.starts_with("Vef")) return 0;
  const std::string_view digits = name.substr(3);
  // Nine digits at most keep the value within int32. Refusing a leading zero keeps one spelling
  // per effect ("Vef03" would otherwise be a second name for Vef3), which the duplicate check
  // relies on.
  if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  return std::int32_t(std::strtol(std::string(digits).c_str(), nullptr, 10));
}

}  // namespace

std::optional<ScaledInverseChiSquare> PriorOfRandomEffect(const VariancePriors& priors, std::int32_t effect) {
  for (const RandomEffectPrior& p : priors.vef) {
    // The first match wins, and ParsePrior stores at most one entry per effect.
    if (p.effect == effect) return p.prior;
  }
  return std::nullopt;
}

std::string RandomEffectVarianceName(std::int32_t effect) { return "Vef" + std::to_string(effect); }

std::optional<std::string> ParsePrior(std::string_view text, VariancePriors& priors) {
  const std::string usage = "--prior takes NAME=nu,S2 with NAME one of VE, VA, VPe or Vef<K> (the variance of "
                            "random effect K) and nu, S2 numbers above 0 (degrees of freedom and scale), e.g. "
                            "--prior VA=4,2.0; not '" + std::string(text) + "'";
  const std::size_t equals = text.find('=');
  const std::size_t comma = text.find(',');
  // "VA,4=2" is refused here. A second comma, as in "VA=4,2,3", leaves "2,3" for S2, which
  // PositiveNumber refuses.
  if (equals == std::string_view::npos || comma == std::string_view::npos || comma < equals) return usage;
  const std::string_view name = text.substr(0, equals);
  const std::int32_t randomEffect = RandomEffectOfName(name);
  std::optional<ScaledInverseChiSquare>* slot = name == "VE" ? &priors.ve
                                                : name == "VA" ? &priors.va
                                                : name == "VPe" ? &priors.vpe
                                                                : nullptr;
  if (slot == nullptr && randomEffect == 0) return usage;
  const auto nu = PositiveNumber(std::string(text.substr(equals + 1, comma - equals - 1)));
  const auto s2 = PositiveNumber(std::string(text.substr(comma + 1)));
  if (!nu || !s2) return usage;
  // The test is written as a negation, so a NaN counts as outside. nu*S2 can leave the range even
  // when both factors are inside it: 1e60 * 1e60 = 1e120.
  const auto outside = [](double v) { return !(v >= kLeast && v <= kMost); };
  if (outside(*nu) || outside(*s2) || outside(*nu * *s2))
    return "--prior " + std::string(name) + ": nu, S2 and nu*S2 must lie between 1e-100 and 1e100 (" +
           (outside(*nu) ? "nu" : outside(*s2) ? "S2" : "nu*S2") + " does not), not '" + ShortValue(text) + "'";
  const bool given = slot != nullptr ? slot->has_value() : PriorOfRandomEffect(priors, randomEffect).has_value();
  if (given) return "--prior " + std::string(name) + " is given twice";
  if (slot != nullptr) {
    *slot = ScaledInverseChiSquare{*nu, *s2};
  } else {
    priors.vef.push_back({randomEffect, ScaledInverseChiSquare{*nu, *s2}});
  }
  return std::nullopt;
}

std::string DescribePriors(const VariancePriors& priors) {
  std::ostringstream out;
  // Seventeen significant digits let each printed double read back to the same value.
  out.precision(17);
  const auto one = [&](const char* name, const std::optional<ScaledInverseChiSquare>& p) {
    if (!p) return;
    // A space goes only between entries, so the text is empty when every prior is flat.
    if (out.tellp() > 0) out << ' ';
    out << name << '=' << p->nu << ',' << p->s2;
  };
  one("VE", priors.ve);
  one("VA", priors.va);
  one("VPe", priors.vpe);
  for (const RandomEffectPrior& p : priors.vef) one(RandomEffectVarianceName(p.effect).c_str(), p.prior);
  return out.str();
}
