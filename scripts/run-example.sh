#!/usr/bin/env bash
# Builds the four programs (nothing else: the test command builds the tests,
# benchmarks, man pages and package), then runs the recommended analysis on
# the bundled simulated example (400 animals, 861 records; 4 chains of 60000
# sweeps) and summarises it. The run writes to run/example/.
# Usage: scripts/run-example.sh [--built BUILD_DIR OUTPUT_DIR]
#   --built: run with programs already built in BUILD_DIR, writing to
#   OUTPUT_DIR (the test that keeps this example's summary clean)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ "${1:-}" = --built ]; then
  build=$(realpath "$2") work=$3
else
  build=$root/build work=run/example
  scripts/setup.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DREPGIBBS_TOOLS=ON >/dev/null
  cmake --build build -j "$(nproc)" --target repgibbs repgibbs-summary repgibbs-prep repgibbs-simulate
fi
mkdir -p "$work"
cp examples/simulated/data.txt examples/simulated/pedi.txt "$work"/
cd "$work"
# One empty line more than the answers: the Enter the program waits for at
# the end. Four chains on any machine, so that every machine shows the same
# figures (--recommended alone runs one chain per core, up to four).
{ cat "$root/examples/simulated/answers.txt"; echo; } | "$build/repgibbs" --recommended --chains 4 > console.txt
tail -n 8 console.txt
"$build/summary/repgibbs-summary" --csv summary.csv --html report.html --solutions Solutions.txt .
echo
echo "Results are in $(pwd):"
echo "  Results.txt, Results.chain2.txt .. Results.chain4.txt   one row per saved sample of each chain (variances and fixed effects)"
echo "  Solutions.txt  posterior mean, SD and reliability of every effect and breeding value (chain 1; the others beside it)"
echo "  console.txt    what the program wrote on the console (chain 1)"
echo "  run.json       what was run: options, answers, inputs, times"
echo "  summary.csv, report.html   posterior summary of the four chains, plots and ranked breeding values (open report.html in a browser)"
echo "True values of the simulation: VA = 2.0, VPe = 1.0, VE = 1.5 (examples/simulated/README.md)"
