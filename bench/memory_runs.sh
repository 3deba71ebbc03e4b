#!/usr/bin/env bash
# Peak memory of whole sparse runs against the floor of what their chain
# must hold (build/memory_floor_bench: W's stored entries, its row offsets,
# the vectors over the equations and animals, the records), and
# repgibbs-prep's estimate of the run. Each run reads,
# builds and draws 2 sweeps (/usr/bin/time: peak resident set, wall and CPU
# time). Models as the benchmarks make them (bench/bench_model.h, written to
# the temporary directory once): the benchmark model (one effect of 100
# levels, one covariate, 4 records each on 2/3 of the pedigree) and the
# herd book of 100 000 herd-year-seasons + 6 parities, with both codings.
#
#   bench/memory_runs.sh [BUILD_DIR] [CASES...]
#
# A case is "animals herd-year-seasons coding" (herd-year-seasons 0: the
# benchmark model; coding 0 effect, 1 reference), by default the three at
# 10^6 animals. The 10^7-animal benchmark model ("10000000 0 0") needs about
# 6 GB for the run and as much again for the floor's count; on a shared
# machine run it alone, under a lock (flock LOCKFILE bench/memory_runs.sh ...).
set -euo pipefail
build=$(realpath "${1:-build}")
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=("1000000 0 0" "1000000 100000 0" "1000000 100000 1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tmp=${TMPDIR:-/tmp}

printf '%-9s %-7s %-9s %10s %10s %6s %12s %9s %10s\n' animals hys coding floor_MB peak_MB ratio estimate_MB wall_s cpu_s
for c in "${cases[@]}"; do
  read -r animals hys coding <<<"$c"
  read -r floor estimate < <("$build/memory_floor_bench" --benchmark_filter="BM_MemoryFloor/$animals/$hys/$coding/" \
    --benchmark_format=csv 2>/dev/null | awk -F, '/^name,/ { for (i = 1; i <= NF; i++) c[$i] = i; next }
                                                  NF > 1 { print $c["\"floor_MB\""], $c["\"estimate_MB\""] }')
  if [ "$hys" = 0 ]; then model=$tmp/repgibbs-bench-$animals-666; else model=$tmp/repgibbs-bench-herdbook-$animals-$hys-6; fi
  run=$work/run
  rm -rf "$run" && mkdir "$run"
  ln -s "$model/data.txt" "$model/pedi.txt" "$run/"
  # The last four answers are the chain: 1, length, burn-in, lag.
  head -n -5 "$model/answers.txt" >"$run/answers.txt"
  printf '1\n2\n0\n1\n\n' >>"$run/answers.txt"
  option=()
  [ "$coding" = 1 ] && option=(--fixed-coding reference)
  (cd "$run" && /usr/bin/time -f '%M %e %U %S' -o "$work/time.txt" "$build/repgibbs" "${option[@]}" \
    <answers.txt >/dev/null 2>"$work/stderr.txt") || { cat "$work/stderr.txt" "$work/time.txt"; exit 1; }
  read -r peak wall user sys <"$work/time.txt"
  peak=$(echo "$peak * 1.024 / 1000" | bc -l)
  printf '%-9s %-7s %-9s %10.1f %10.1f %6.3f %12.1f %9s %10.2f\n' "$animals" "$hys" \
    "$([ "$coding" = 1 ] && echo reference || echo effect)" "$floor" "$peak" "$(echo "$peak / $floor" | bc -l)" \
    "$estimate" "$wall" "$(echo "$user + $sys" | bc -l)"
done
