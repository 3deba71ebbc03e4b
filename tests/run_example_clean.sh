#!/usr/bin/env bash
# The newcomer's first command, scripts/run-example.sh, with the programs
# already built: it runs, and the summary of the bundled example flags no
# parameter as not yet trustworthy.
# Usage: run_example_clean.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source=$(realpath "$1") build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$source/scripts/run-example.sh" --built "$build" "$work/example" >"$work/log.txt" 2>&1 ||
  { cat "$work/log.txt"; echo "FAILED: scripts/run-example.sh"; exit 1; }
grep -q "Posterior summary of 4 chains" "$work/log.txt" || { cat "$work/log.txt"; echo "FAILED: no summary of 4 chains"; exit 1; }
if grep -q "Not yet trustworthy" "$work/log.txt"; then
  sed -n '/Not yet trustworthy/,$p' "$work/log.txt"
  echo "FAILED: the bundled example's summary flags parameters"
  exit 1
fi
echo "run-example: the bundled example's summary flags nothing"
