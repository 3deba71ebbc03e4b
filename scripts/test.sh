#!/usr/bin/env bash
# Builds everything (release flags), runs the whole test suite, then builds
# the Debian package and runs the bundled examples from it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DREPGIBBS_TESTS=ON -DREPGIBBS_TOOLS=ON >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/check-package.sh build
