#pragma once
// How a sweep updates the location effects, as named on the command line
// (--sampler NAME). Single-site Gibbs is the default and keeps every chain
// as it was; the others are opt-in ways to mix VA and VPe faster
// (sampler/joint_sweep.h, sampler/parameter_expansion.h).
#include <optional>
#include <string_view>

// Measured (bench/sampler_mixing.sh, docs/performance.md): parameter
// expansion alone helps about as much as the joint draw, and both together
// most; the command line offers the joint draw, which works with any prior,
// and both together.
enum class SamplerKind { kSingleSite, kJoint, kJointExpanded };

constexpr std::string_view kSamplerNames = "single-site, joint or joint-expanded";

constexpr std::optional<SamplerKind> ParseSamplerKind(std::string_view name) {
  if (name == "single-site") return SamplerKind::kSingleSite;
  if (name == "joint") return SamplerKind::kJoint;
  if (name == "joint-expanded") return SamplerKind::kJointExpanded;
  return std::nullopt;
}

constexpr std::string_view SamplerName(SamplerKind kind) {
  switch (kind) {
    case SamplerKind::kSingleSite:
      return "single-site";
    case SamplerKind::kJoint:
      return "joint";
    case SamplerKind::kJointExpanded:
      return "joint-expanded";
  }
  return "single-site";
}

constexpr bool DrawsPairsJointly(SamplerKind kind) {
  return kind == SamplerKind::kJoint || kind == SamplerKind::kJointExpanded;
}

constexpr bool ExpandsParameters(SamplerKind kind) { return kind == SamplerKind::kJointExpanded; }
