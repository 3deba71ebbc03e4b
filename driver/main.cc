// repgibbs: variance components of an animal model with repeated records by
// a single-site Gibbs sampler. With no arguments it asks its questions on the
// console and works on the fixed-name files of the working directory.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "driver/run.h"

namespace {

const char* kUsage =
    "usage: repgibbs [--engine sparse|dense] [--generator classic|xoshiro256 [--stream N]]\n"
    "                [--help] [--version]\n"
    "\n"
    "Estimates the residual (VE), additive genetic (VA) and permanent environmental\n"
    "(VPe) variances of an animal model with repeated records by Gibbs sampling.\n"
    "It asks its questions on the console (answers can be piped: repgibbs < answers.txt),\n"
    "reads data.txt and pedi.txt from the working directory and writes Results.txt\n"
    "(one row per saved sample) and Solutions.txt (posterior means of all effects).\n"
    "\n"
    "  --engine sparse      equations stored sparse (default): fast, little memory\n"
    "  --engine dense       the dense reference engine; the same chain to the last bit\n"
    "  --generator classic  the multiplicative congruential generator 16807 mod 2^31-1\n"
    "                       (default; its period is 2147483646 numbers, and the program\n"
    "                       warns when a run would draw more)\n"
    "  --generator xoshiro256  xoshiro256** (period 2^256-1), seeded from the seed answer\n"
    "  --stream N           with xoshiro256: independent stream N (0 = the seed alone;\n"
    "                       streams are 2^128 numbers apart), for chains run side by side\n"
    "\n"
    "A seed answer other than 1, or a chain-settings answer other than 1, takes the\n"
    "defaults: seed 96761279; chain length 60000, burn-in 10000, lag 10.\n";

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  RunOptions options;
  bool streamGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "repgibbs " << REPGIBBS_VERSION << '\n';
      return 0;
    }
    if (arg == "--engine" && i + 1 < argc) {
      const std::string name = argv[++i];
      if (name == "dense" || name == "sparse") {
        options.engine = name == "dense" ? EngineKind::kDense : EngineKind::kSparse;
        continue;
      }
      std::cerr << "repgibbs: unknown engine '" << name << "' (expected sparse or dense)\n";
      return 2;
    }
    if (arg == "--generator" && i + 1 < argc) {
      const std::string name = argv[++i];
      if (const auto kind = ParseGeneratorKind(name)) {
        options.generator = *kind;
        continue;
      }
      std::cerr << "repgibbs: unknown generator '" << name << "' (expected " << kGeneratorNames << ")\n";
      return 2;
    }
    if (arg == "--stream" && i + 1 < argc) {
      const std::string text = argv[++i];
      char* end = nullptr;
      const unsigned long long stream = std::strtoull(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || text[0] == '-') {
        std::cerr << "repgibbs: --stream takes a whole number 0 or more, not '" << text << "'\n";
        return 2;
      }
      options.stream = stream;
      streamGiven = true;
      continue;
    }
    std::cerr << "repgibbs: unknown argument '" << arg << "'\n" << kUsage;
    return 2;
  }
  if (streamGiven && options.generator != GeneratorKind::kXoshiro256) {
    std::cerr << "repgibbs: --stream selects a stream of the long-period generator; give --generator xoshiro256 too\n";
    return 2;
  }
  return RunProgram(std::cin, std::cout, std::cerr, options);
}
