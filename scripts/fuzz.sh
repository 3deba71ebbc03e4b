#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (address and
# undefined-behaviour sanitizers on every library) in build-fuzz/, then runs
# each on a copy of its seed corpus for SECONDS (default 30) seconds.
# usage: scripts/fuzz.sh [SECONDS] [extra ctest arguments, e.g. -R fuzz_free_input]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DREPGIBBS_HARDENING=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DREPGIBBS_FUZZ=ON -DREPGIBBS_TESTS=OFF -DREPGIBBS_BENCH=OFF -DREPGIBBS_TOOLS=ON \
  -DREPGIBBS_FUZZ_SECONDS="$seconds" -DREPGIBBS_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_free_input fuzz_data_pedigree fuzz_summary_results fuzz_prep_readers
# The four run side by side: about SECONDS of wall time in all.
ctest --test-dir build-fuzz --output-on-failure -j 4 -R '^fuzz_' "$@"
