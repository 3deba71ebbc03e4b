#!/usr/bin/env bash
# Whole-process figures of models with large fixed effects: wall time and
# peak memory (/usr/bin/time -v) of a run that only reads and builds (no
# sweep) and of a 2-sweep run. Models from the example simulator, 4 records
# each on 2/3 of the pedigree, one covariate.
#
#   bench/herd_book_runs.sh [BUILD_DIR] [WORK_DIR]
#
# The 10^6-animal models need about 2 GB each; on a shared machine run it
# under a lock (flock LOCKFILE bench/herd_book_runs.sh).
set -euo pipefail
build=$(realpath "${1:-build}")
work=${2:-/tmp/repgibbs-herd-book-runs}
mkdir -p "$work"

# name, pedigree animals, then the simulator's effect options
models=(
  "hys100        100000  --herd-year-seasons 100 --parities 6 --effects="
  "hys30000      100000  --herd-year-seasons 30000 --parities 6 --effects="
  "hys100000     1000000 --herd-year-seasons 100000 --parities 6 --effects="
  "levels10008   1000000 --effects 10000,8"
  "levels5000    10000   --effects 5000"
  "levels20000   10000   --effects 20000"
)

printf '%-12s %-10s %12s %14s\n' model run wall_s peak_MB
for line in "${models[@]}"; do
  read -r name animals effects <<<"$line"
  dir=$work/$name
  if [ ! -f "$dir/data.txt" ]; then
    # shellcheck disable=SC2086
    "$build/examples/repgibbs-simulate" --animals "$animals" --generations 5 --with-records 2/3 --records 4 \
      $effects --covariates 1 --seed 1 --chain 2,0,1 --answer-seed 12345 --out "$dir" >/dev/null
  fi
  for run in build two-sweeps; do
    answers=$dir/answers-$run.txt
    # The last four answers are the chain: 1, length, burn-in, lag.
    head -n -5 "$dir/answers.txt" >"$answers"
    if [ "$run" = build ]; then printf '1\n0\n0\n1\n\n' >>"$answers"; else printf '1\n2\n0\n1\n\n' >>"$answers"; fi
    (cd "$dir" && /usr/bin/time -v "$build/repgibbs" <"$answers" >/dev/null 2>"$work/time.txt") || {
      cat "$work/time.txt"; exit 1; }
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    printf '%-12s %-10s %12s %14.1f\n' "$name" "$run" "$wall" "$(echo "$peak * 1.024 / 1000" | bc -l)"
  done
done
