#!/usr/bin/env bash
# Several chains at once against one: wall time, peak memory and effective
# samples of VA per second (bulk ESS of VA across the chains, from
# repgibbs-summary, divided by the wall time of the whole process).
# Usage: bench/chains/chains_bench.sh BUILD_DIR ANIMALS CHAIN,BURNIN,LAG "1 2 4 8" [WORK_DIR]
# Example: bench/chains/chains_bench.sh build 10000 60000,10000,10 "1 2 4 8"
# Prints one line per number of chains:
#   animals chains wall_s peak_MB ESS_VA ESS_VA_per_s wall_ratio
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
  ( cd "$run" && /usr/bin/time -f "%e %M" -o time.txt "$build/repgibbs" --generator xoshiro256 --chains "$n" \
      --quiet < "$work/model/answers.txt" > console.txt 2> err.txt )
  read -r wall kb < "$run/time.txt"
  ess=$("$build/summary/repgibbs-summary" "$run" | awk '$1 == "Convergence" {c = 1} c && $1 == "VA" {print $2; exit}')
  [ -n "$first_wall" ] || first_wall=$wall
  awk -v a="$animals" -v n="$n" -v w="$wall" -v kb="$kb" -v e="$ess" -v f="$first_wall" \
    'BEGIN {printf "%s %s %.1f %.0f %s %.1f %.2f\n", a, n, w, kb / 1024, e, e / w, w / f}'
done
