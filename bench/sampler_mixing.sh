#!/usr/bin/env bash
# Bulk ESS per second of VA, VPe and h2 for each --sampler, side by side, on
#   example  the bundled example (400 animals, 861 records), default chain;
#   m6000    6 000 animals, 4 000 with 4 records, one 10-level effect, one
#            covariate; chain 60 000 / 10 000 / 10;
#   m100000  10^5 animals (2/3 with 4 records, 10 levels, one covariate);
#            chain 11 000 / 1 000 / 2.
# Each run is timed as a whole process (wall seconds of repgibbs); ESS is the
# bulk ESS of repgibbs-summary over the 5 000 saved samples.
#
#   bench/sampler_mixing.sh [BUILD_DIR] [MODELS...]      e.g. bench/sampler_mixing.sh build example m6000
# Heavy: run it under `flock /work/bench.lock` on a shared machine.
set -euo pipefail
build=$(realpath "${1:-build}"); shift || true
models=("${@:-example m6000 m100000}")
models=(${models[@]})
samplers=(${SAMPLERS:-single-site joint joint-expanded})
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/repgibbs-mixing.XXXXXX)
trap 'rm -rf "$work"' EXIT

prepare() {
  local model=$1 dir=$work/$1
  mkdir -p "$dir"
  case $model in
    example) cp "$root"/examples/simulated/{data,pedi,answers}.txt "$dir"/ ;;
    m6000) "$build"/examples/repgibbs-simulate --out "$dir" --animals 6000 --with-records 2/3 --records 4 \
             --effects 10 --covariates 1 --seed 1 --chain 60000,10000,10 --answer-seed 4711 >/dev/null ;;
    m100000) "$build"/examples/repgibbs-simulate --out "$dir" --animals 100000 --with-records 2/3 --records 4 \
             --effects 10 --covariates 1 --seed 1 --chain 11000,1000,2 --answer-seed 4711 >/dev/null ;;
  esac
}

printf '%-8s %-15s %8s %8s %8s %8s %9s %9s %9s\n' model sampler seconds ess_VA ess_VPe ess_h2 VA/s VPe/s h2/s
for model in "${models[@]}"; do
  prepare "$model"
  for sampler in "${samplers[@]}"; do
    run=$work/$model/$sampler
    mkdir -p "$run"
    cp "$work/$model"/{data,pedi}.txt "$run"/
    start=$(date +%s.%N)
    (cd "$run" && "$build"/repgibbs --quiet --sampler "$sampler" < ../answers.txt >/dev/null)
    seconds=$(echo "$(date +%s.%N) - $start" | bc -l)
    "$build"/summary/repgibbs-summary --csv "$run"/summary.csv "$run"/Results.txt >/dev/null
    awk -F, -v m="$model" -v s="$sampler" -v t="$seconds" '
      NR == 1 {for (f = 1; f <= NF; ++f) col[$f] = f; e = col["ess_bulk"]}
      $1 == "VA" {va = $e} $1 == "VPe" {vpe = $e} $1 == "h2" {h2 = $e}
      END {printf "%-8s %-15s %8.2f %8.0f %8.0f %8.0f %9.1f %9.1f %9.1f\n", m, s, t, va, vpe, h2, va / t, vpe / t, h2 / t}' \
      "$run"/summary.csv
  done
done
