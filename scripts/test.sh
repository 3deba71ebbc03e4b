#!/usr/bin/env bash
# Builds everything (release flags), runs the whole test suite, then builds
# the Debian package and runs the bundled examples from it; then the suite
# once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/) and every fuzz target for about 30 s (build-fuzz/).
# REPGIBBS_QUICK=1 stops before the sanitizer and fuzz stages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --for-tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DREPGIBBS_TESTS=ON -DREPGIBBS_TOOLS=ON -DREPGIBBS_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/check-package.sh build
[ "${REPGIBBS_QUICK:-0}" = 1 ] && exit 0
scripts/sanitize.sh
scripts/fuzz.sh "${REPGIBBS_FUZZ_SECONDS:-30}"
