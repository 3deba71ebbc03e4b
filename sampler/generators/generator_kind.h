#pragma once
// Which uniform source a run uses, as named on the command line
// (--generator classic | xoshiro256). The classic generator is the default so
// that existing seeds keep reproducing their chains.
#include <optional>
#include <string_view>

enum class GeneratorKind { kClassic, kXoshiro256 };

constexpr GeneratorKind kDefaultGenerator = GeneratorKind::kClassic;

// The accepted names, for an error message listing what was expected.
constexpr std::string_view kGeneratorNames = "classic or xoshiro256";

// The kind for a name (exact, lower case); nullopt for any other text.
std::optional<GeneratorKind> ParseGeneratorKind(std::string_view name);

std::string_view GeneratorName(GeneratorKind kind);
