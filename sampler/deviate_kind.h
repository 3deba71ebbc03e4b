#pragma once
// How the sampler turns a uniform number into a standard normal deviate, as
// named on the command line (--deviates approximate | exact). The
// approximation is the default so that existing seeds keep their chains;
// the exact inverse (sampler/exact_normal.h) takes the same uniforms.
#include <optional>
#include <string_view>

enum class DeviateKind { kApproximate, kExact };

constexpr std::string_view kDeviateNames = "approximate or exact";

// The kind for a name (exact, lower case); nullopt for any other text.
constexpr std::optional<DeviateKind> ParseDeviateKind(std::string_view name) {
  if (name == "approximate") return DeviateKind::kApproximate;
  if (name == "exact") return DeviateKind::kExact;
  return std::nullopt;
}

constexpr std::string_view DeviateName(DeviateKind kind) {
  return kind == DeviateKind::kExact ? "exact" : "approximate";
}
