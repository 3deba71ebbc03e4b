#!/usr/bin/env bash
# Runs one fuzz target for a while on a scratch copy of its seed corpus (the
# seeds in the source tree stay as they are); a crash leaves its input in
# the scratch folder, whose path is printed.
# usage: run_fuzzer.sh FUZZER SEED_CORPUS SECONDS
set -euo pipefail
fuzzer=$(realpath "$1") seeds=$(realpath "$2") seconds=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/repgibbs-fuzz.XXXXXX")
cp -r "$seeds" "$work/corpus"
cd "$work"
if "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 corpus >fuzz.log 2>&1; then
  tail -5 fuzz.log
  rm -rf "$work"
else
  tail -60 fuzz.log
  echo "$(basename "$fuzzer"): FINDING; the input is in $work (crash-*, timeout-* or oom-*)"
  exit 1
fi
