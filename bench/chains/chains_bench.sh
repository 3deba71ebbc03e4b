#!/usr/bin/env bash
# Several chains at once against one: wall time, peak memory and effective
# samples of VA per second (bulk ESS of VA across the chains, from
# repgibbs-summary, divided by the wall time of the whole process).
# Usage: bench/chains/chains_bench.sh BUILD_DIR ANIMALS CHAIN,BURNIN,LAG "1 2 4 8" [WORK_DIR]
# Example: bench/chains/chains_bench.sh build 10000 60000,10000,10 "1 2 4 8"
# Prints one line per run (a count may be repeated to interleave repetitions):
#   animals chains wall_s cpu_s peak_MB ESS_VA ESS_VA_per_s wall_ratio
# (wall_ratio: against the first run of the list)
set -euo pipefail
build=$(realpath "$1") animals=$2 chain=$3 counts=$4
work=${5:-$(mktemp -d)}
mkdir -p "$work"
"$build/examples/repgibbs-simulate" --animals "$animals" --generations 5 --with-records 2/3 --records 4 \
  --effects 100 --covariates 1 --seed 1 --chain "$chain" --answer-seed 12345 --out "$work/model" >/dev/null
first_wall=
for n in $counts; do
  run="$work/chains$n"
  rm -rf "$run" && mkdir -p "$run"
  ln -s "$work/model/data.txt" "$work/model/pedi.txt" "$run/"
  ( cd "$run" && /usr/bin/time -f "%e %U %M" -o time.txt "$build/repgibbs" --generator xoshiro256 --chains "$n" \
      --quiet < "$work/model/answers.txt" > console.txt 2> err.txt )
  read -r wall cpu kb < "$run/time.txt"
  "$build/summary/repgibbs-summary" "$run" > "$run/summary.txt"
  ess=$(awk '$1 == "Convergence" {c = 1} c && $1 == "VA" && !done {print $2; done = 1}' "$run/summary.txt")
  [ -n "$first_wall" ] || first_wall=$wall
  awk -v a="$animals" -v n="$n" -v w="$wall" -v u="$cpu" -v kb="$kb" -v e="$ess" -v f="$first_wall" \
    'BEGIN {printf "%s %s %.1f %.1f %.0f %s %.1f %.2f\n", a, n, w, u, kb / 1024, e, e / w, w / f}'
done
