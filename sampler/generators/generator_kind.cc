/*
 * Maps command-line generator names to GeneratorKind and back; parsing is exact, and other text
 * gives nullopt.
 */
#include "sampler/generators/generator_kind.h"

std::optional<GeneratorKind> ParseGeneratorKind(std::string_view name) {
  if (name == "classic") return GeneratorKind::kClassic;
  if (name == "xoshiro256") return GeneratorKind::kXoshiro256;
  return std::nullopt;
}

std::string_view GeneratorName(GeneratorKind kind) {
  switch (kind) {
    case GeneratorKind::kClassic: return "classic";
    case GeneratorKind::kXoshiro256: return "xoshiro256";
  }
  // Reached only by a value matching neither enumerator.
  return "unknown";
}
