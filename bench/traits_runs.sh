#!/usr/bin/env bash
# Several traits against one: the time of a sweep and the peak memory of
# repgibbs --traits T on a model of ANIMALS pedigree animals (default 10^5),
# against the single-trait run of the same model (trait 1's observations
# alone, the same pedigree, effects and records).
#
#   bench/traits_runs.sh [-a ANIMALS] [-t "1 2 3"] [-s SWEEPS] [-e ENGINE] [BUILD_DIR] [WORK_DIR]
#
# A sweep's time is the difference in processor time (user and system, so
# that other work on a shared machine counts little) between a run of
# SWEEPS + 5 sweeps and a run of 5, divided by SWEEPS (start-up, reading and
# assembly cancel out);
# the peak memory (/usr/bin/time -v) is that of the longer run. The column
# per_trait_ratio is the sweep of T traits over T single-trait sweeps.
# Models from the example simulator: 2/3 of the pedigree with 4 records,
# a 100-level effect and a covariate, 10 % of the observations missing.
# Compute-heavy on a shared machine: run it under a lock
# (flock LOCKFILE bench/traits_runs.sh).
set -euo pipefail
animals=100000 traits="1 2 3" sweeps=40 engine=sparse
while getopts "a:t:s:e:" o; do
  case $o in
    a) animals=$OPTARG ;; t) traits=$OPTARG ;; s) sweeps=$OPTARG ;; e) engine=$OPTARG ;; *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=$(realpath "${1:-build}")
work=${2:-/tmp/repgibbs-traits-runs}
mkdir -p "$work"
maxtraits=$(tr ' ' '\n' <<<"$traits" | sort -n | tail -1)
model=$work/model-$animals-$maxtraits
if [ ! -f "$model/data.txt" ]; then
  "$build/examples/repgibbs-simulate" --animals "$animals" --generations 5 --with-records 2/3 --records 4 \
    --effects 100 --covariates 1 --traits "$maxtraits" --missing 0.1 --seed 1 --chain 2,0,1 \
    --answer-seed 12345 --out "$model" >/dev/null
fi

# The folder of T traits (0: the single-trait run of trait 1): data.txt
# keeps the first T observations of each record (a record whose kept ones
# are all missing is left out for T = 0 or 1 and so for every T, so that
# every run has the same records: each keeps trait 1 observed).
folder() {
  local t=$1 dir=$work/run-$animals-$1
  if [ ! -f "$dir/data.txt" ]; then
    mkdir -p "$dir"
    cp "$model/pedi.txt" "$model/answers.txt" "$dir/"
    awk -v all="$maxtraits" -v keep="$t" '
      $(NF - all + 1) == -9999 {next}
      {n = NF - all + (keep == 0 ? 1 : keep); line = $1; for (i = 2; i <= n; ++i) line = line " " $i; print line}
    ' "$model/data.txt" >"$dir/data.txt"
  fi
  echo "$dir"
}

# Records left out change their number, the first answer.
records_in() { wc -l <"$1/data.txt"; }

run() {  # folder, traits (0: none), sweeps -> "cpu_s peak_MB"
  local dir=$1 t=$2 n=$3 answers=$1/answers-$3.txt
  # The last five answers are the chain: 1, length, burn-in, lag, and the end.
  { records_in "$dir"; head -n -5 "$dir/answers.txt" | tail -n +2; } >"$answers"
  printf '1\n%d\n0\n1\n\n' "$n" >>"$answers"
  local opts=(--quiet --engine "$engine")
  [ "$t" -gt 0 ] && opts+=(--traits "$t")
  (cd "$dir" && /usr/bin/time -v "$build/repgibbs" "${opts[@]}" <"$answers" >/dev/null 2>"$work/time.txt") || {
    cat "$work/time.txt" >&2
    exit 1
  }
  awk -F': ' '/User time|System time/ {s += $2} /Maximum resident set size/ {m = $2 / 1024}
    END {printf "%.3f %.0f\n", s, m}' "$work/time.txt"
}

printf '%-8s %8s %12s %12s %16s\n' traits records sweep_ms peak_MB per_trait_ratio
single=
for t in 0 $traits; do
  dir=$(folder "$t")
  read -r short _ < <(run "$dir" "$t" 5)
  read -r long peak < <(run "$dir" "$t" $((sweeps + 5)))
  sweep=$(awk -v a="$long" -v b="$short" -v n="$sweeps" 'BEGIN {printf "%.1f", (a - b) * 1000 / n}')
  [ "$t" -eq 0 ] && single=$sweep
  ratio=$(awk -v s="$sweep" -v one="$single" -v t="$t" 'BEGIN {printf "%.2f", s / (one * (t == 0 ? 1 : t))}')
  printf '%-8s %8s %12s %12s %16s\n' "$([ "$t" -eq 0 ] && echo none || echo "$t")" "$(records_in "$dir")" \
    "$sweep" "$peak" "$ratio"
done
