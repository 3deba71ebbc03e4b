#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
# Usage: scripts/setup.sh [--for-tests]
# Safe to run again; asks for nothing (DEBIAN_FRONTEND=noninteractive).
set -euo pipefail
# Build and test: compilers, CMake, GoogleTest, Google Benchmark. Libraries:
# nlohmann-json (run records), OpenSSL's libcrypto (SHA-256 fingerprints of
# input files). clang, its runtime and llvm (symbolizer): the fuzzers and the
# sanitizer build. help2man, dpkg-dev and file: man pages and the Debian
# package.
packages=(cmake g++ make libgtest-dev libbenchmark-dev nlohmann-json3-dev libssl-dev
          clang libclang-rt-14-dev llvm help2man dpkg-dev file)
# --for-tests (scripts/test.sh): also lintian, which checks the Debian
# package, and Slurm with munge, on which the cluster example runs as a
# one-node cluster the test starts and stops itself.
if [ "${1:-}" = --for-tests ]; then
  packages+=(lintian slurmctld slurmd slurm-client munge)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
