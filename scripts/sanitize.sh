#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the whole test suite
# once there; any report stops the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DREPGIBBS_HARDENING=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DREPGIBBS_TESTS=ON -DREPGIBBS_TOOLS=ON -DREPGIBBS_BENCH=OFF -DREPGIBBS_WERROR=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# checkpoint_kill is left out: it kills runs at moments timed for a release
# build and gives up after 40 kills, which the three sanitized dense chains,
# several times slower, never outlast.
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E '^checkpoint_kill$'
