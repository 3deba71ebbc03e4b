#!/usr/bin/env bash
# Builds everything the README mentions (the four programs, their man pages
# and bash completions, the tests, the benchmarks and the Debian package),
# then runs the sampler on the bundled simulated example (400 animals, 861
# records, default chain of 60000 sweeps) and summarises the chain. The run
# writes to run/example/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DREPGIBBS_TOOLS=ON >/dev/null
cmake --build build -j "$(nproc)"
(cd build && cpack -G DEB >cpack.log 2>&1) || { cat build/cpack.log; exit 1; }
work=run/example
mkdir -p "$work"
cp examples/simulated/data.txt examples/simulated/pedi.txt "$work"/
cd "$work"
# One empty line more than the answers: the Enter the program waits for at the end.
{ cat ../../examples/simulated/answers.txt; echo; } | ../../build/repgibbs > console.txt
tail -n 8 console.txt
../../build/summary/repgibbs-summary --csv summary.csv --html report.html --solutions Solutions.txt Results.txt
echo
echo "Results are in $(pwd):"
echo "  Results.txt    one row per saved sample (variances and fixed effects)"
echo "  Solutions.txt  posterior mean, SD and reliability of every effect and breeding value"
echo "  console.txt    what the program wrote on the console"
echo "  summary.csv, report.html   posterior summary, plots and ranked breeding values (open report.html in a browser)"
echo "True values of the simulation: VA = 2.0, VPe = 1.0, VE = 1.5 (examples/simulated/README.md)"
