#!/usr/bin/env bash
# Two traits against each trait alone on the same records: for replicates
# 1..R of bench/coverage.sh -t 2 (the same simulated data sets and chain),
# runs repgibbs --traits 2 and the single-trait chain on each trait's
# observations alone, and reports the mean over replicates of VE and VA
# (posterior means) minus the truth for both, and of their paired
# difference with its standard error (SD over replicates / sqrt(R)). The
# paired difference shows what the joint analysis changes on the same
# records, free of the noise of the data sets.
#
#   bench/traits_against_single.sh [-R REPLICATES] [-j JOBS] [-b BUILD] [-- REPGIBBS OPTIONS]
#
# The options after -- go to the two-trait runs, e.g. the flat priors:
# -- --prior VE=flat --prior VA=flat --prior VPe=flat.
#
# Compute-heavy on a shared machine: run it under `flock /work/bench.lock`.
set -euo pipefail
replicates=40 jobs=3 build=build
while getopts "R:j:b:" o; do
  case $o in
    R) replicates=$OPTARG ;; j) jobs=$OPTARG ;; b) build=$OPTARG ;; *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
options="$*"
build=$(realpath "$build")
work=$(mktemp -d /tmp/repgibbs-against-single.XXXXXX)
trap 'rm -rf "$work"' EXIT

one() {  # replicate -> "VE_1 VE_2 VA_1 VA_2 (two traits) VE VA (trait 1 alone) VE VA (trait 2 alone)"
  local r=$1 dir=$work/$1
  "$build"/examples/repgibbs-simulate --out "$dir" --animals 1000 --generations 5 --with-records 2/3 --records 3 \
    --effects 10 --covariates 1 --traits 2 --seed "$r" --chain 12000,2000,2 --answer-seed $((1000 + r)) >/dev/null
  (cd "$dir" && "$build"/repgibbs --quiet --traits 2 $options <answers.txt >/dev/null)
  local line
  line=$(awk 'NR > 1 {a += $2; b += $4; c += $5; d += $7; n++} END {printf "%.6f %.6f %.6f %.6f", a / n, b / n, c / n, d / n}' \
    "$dir"/Results.txt)
  for t in 1 2; do
    mkdir -p "$dir/t$t"
    cp "$dir"/pedi.txt "$dir"/answers.txt "$dir/t$t"/
    awk -v t="$t" '{print $1, $2, $3, $(3 + t)}' "$dir"/data.txt >"$dir/t$t"/data.txt
    (cd "$dir/t$t" && "$build"/repgibbs --quiet <answers.txt >/dev/null)
    line="$line $(awk 'NR > 1 {a += $2; v += $4; n++} END {printf "%.6f %.6f", a / n, v / n}' "$dir/t$t"/Results.txt)"
  done
  echo "$line"
  rm -rf "$dir"
}
export -f one
export work build options

seq 1 "$replicates" | xargs -P "$jobs" -I{} bash -c 'one {}' >"$work/all.txt"
awk -v R="$replicates" '
  function add(k, v) {s[k] += v; q[k] += v * v}
  {
    add("VE_1 two traits", $1 - 1.5); add("VE trait 1 alone", $5 - 1.5); add("VE_1 two - alone", $1 - $5)
    add("VE_2 two traits", $2 - 1.5); add("VE trait 2 alone", $7 - 1.5); add("VE_2 two - alone", $2 - $7)
    add("VA_1 two traits", $3 - 2); add("VA trait 1 alone", $6 - 2); add("VA_1 two - alone", $3 - $6)
    add("VA_2 two traits", $4 - 2); add("VA trait 2 alone", $8 - 2); add("VA_2 two - alone", $4 - $8)
    ++n
  }
  END {
    printf "%d replicates: posterior mean minus truth, and the paired difference\n", n
    printf "| | mean | s.e. | mean / s.e. |\n| --- | --- | --- | --- |\n"
    split("VE_1 two traits|VE trait 1 alone|VE_1 two - alone|VE_2 two traits|VE trait 2 alone|VE_2 two - alone|" \
          "VA_1 two traits|VA trait 1 alone|VA_1 two - alone|VA_2 two traits|VA trait 2 alone|VA_2 two - alone", k, "|")
    for (i = 1; i <= 12; ++i) {
      m = s[k[i]] / n; se = sqrt((q[k[i]] / n - m * m) * n / (n - 1) / n)
      printf "| %s | %+.4f | %.4f | %+.1f |\n", k[i], m, se, m / se
    }
  }' "$work/all.txt"
