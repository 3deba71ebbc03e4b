#!/usr/bin/env bash
# Validation by simulation: R replicates with known truth, each run with the
# given repgibbs options; reports, per variance and h2, how often the 95 %
# HPD interval holds the truth (coverage) and the bias of the posterior mean
# with its Monte Carlo standard error (SD over replicates / sqrt(R)).
#
#   bench/coverage.sh [-R REPLICATES] [-S FIRST_SEED] [-j JOBS] [-s "SIMULATE OPTIONS"] [-b BUILD] [-t TRAITS] [-- REPGIBBS OPTIONS]
#
# With -t T (T traits: repgibbs-simulate --traits T, repgibbs --traits T)
# it reports every variance and covariance of R0, G0 and P0, h2 and rep of
# each trait and every correlation, as truth.txt names them; the matrices
# are the simulator's defaults unless -s gives --g0, --p0, --r0 (and
# --missing for a share of missing observations).
#
# The summary's columns are found by their names in the CSV header.
#
# Random effects: with `-s "... --random-effect K=V"` (the simulator's) and
# `-- --random-effect K` (repgibbs's), truth.txt holds VefK and the table
# gains its row, h2 then being VA / (VA + VPe + VE + the VefK). For example a
# random herd-year-season effect of 500 levels with variance 1:
#
#   bench/coverage.sh -j 3 -s "--animals 1000 --generations 5 --with-records 2/3 --records 3 \
#     --herd-year-seasons 500 --random-effect 1=1 --effects 10 --covariates 1" -- --random-effect 1
#
# Replicate r simulates with --seed r, r = FIRST_SEED (1) onwards, so that
# -S 101 gives 100 replicates other than those of a first run (default:
# 1 000 animals over 5 generations, 2/3 with 3 records, one 10-level effect,
# one covariate;
# VA 2, VPe 1, VE 1.5) and runs a chain of 12 000 sweeps, 2 000 burn-in,
# lag 2 (5 000 saved samples). Compute-heavy on a shared machine: run it
# under `flock /work/bench.lock`.
set -euo pipefail
replicates=100 first=1 jobs=6 build=build traits=0
simulate="--animals 1000 --generations 5 --with-records 2/3 --records 3 --effects 10 --covariates 1"
while getopts "R:S:j:s:b:t:" o; do
  case $o in
    R) replicates=$OPTARG ;; S) first=$OPTARG ;; j) jobs=$OPTARG ;; s) simulate=$OPTARG ;; b) build=$OPTARG ;; t) traits=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
options="$*"
if [ "$traits" -gt 0 ]; then
  simulate="$simulate --traits $traits"
  options="--traits $traits $options"
fi
build=$(realpath "$build")
work=$(mktemp -d /tmp/repgibbs-coverage.XXXXXX)
trap 'rm -rf "$work"' EXIT

one() {  # replicate number -> "VE_true VE_mean VE_lo VE_hi VA_... VPe_... h2_..."
  local r=$1 dir=$work/$1
  "$build"/examples/repgibbs-simulate --out "$dir" $simulate --seed "$r" --chain 12000,2000,2 \
    --answer-seed $((1000 + r)) >/dev/null
  (cd "$dir" && "$build"/repgibbs --quiet $options < answers.txt >/dev/null)
  "$build"/summary/repgibbs-summary --csv "$dir"/summary.csv "$dir"/Results.txt >/dev/null
  if [ "$traits" -gt 0 ]; then
    # truth.txt: the parameters are the rows of trait 0; their names are the summary's.
    awk '
      FNR == NR && NR > 1 && $5 == 0 {truth[$1] = $6; order[++n] = $1}
      FNR == NR {next}
      FNR == 1 {for (f = 1; f <= NF; ++f) col[$f] = f; next}
      ($1 in truth) {mean[$1] = $col["mean"]; lo[$1] = $col["hpd95_lower"]; hi[$1] = $col["hpd95_upper"]}
      END {
        for (k = 1; k <= n; ++k) {p = order[k]; printf "%s %.10g %.10g %.10g %.10g ", p, truth[p], mean[p], lo[p], hi[p]}
        printf "\n"
      }' FS='[ ,]+' "$dir"/truth.txt FS=, "$dir"/summary.csv
  else
  awk -F, '
    FNR == NR && $1 == "VE" {ve = $5} FNR == NR && $1 == "VA" {va = $5} FNR == NR && $1 == "VPe" {vpe = $5}
    FNR == NR && $1 == "Vef" {truth["Vef" $2] = $5; vef[++nvef] = "Vef" $2; vsum += $5}
    FNR == NR {next}
    FNR == 1 {for (f = 1; f <= NF; ++f) col[$f] = f; next}
    $1 == "VE" || $1 == "VA" || $1 == "VPe" || $1 == "h2" || ($1 in truth) {mean[$1] = $col["mean"]; lo[$1] = $col["hpd95_lower"]; hi[$1] = $col["hpd95_upper"]}
    END {
      truth["VE"] = ve; truth["VA"] = va; truth["VPe"] = vpe; truth["h2"] = va / (va + vpe + ve + vsum)
      n = split("VE VA VPe", names, " ")
      for (k = 1; k <= nvef; ++k) names[++n] = vef[k]
      names[++n] = "h2"
      for (k = 1; k <= n; ++k) {p = names[k]; printf "%s %.10g %.10g %.10g %.10g ", p, truth[p], mean[p], lo[p], hi[p]}
      printf "\n"
    }' FS='[ ,]+' "$dir"/truth.txt FS=, "$dir"/summary.csv
  fi
  rm -rf "$dir"
}
export -f one
export work build simulate options traits

seq "$first" $((first + replicates - 1)) | xargs -P "$jobs" -I{} bash -c 'one {}' > "$work/all.txt"
awk -v R="$replicates" -v opts="${options:-(default)}" '
  {
    for (f = 1; f <= NF; f += 5) {
      n = $f; t = $(f + 1); m = $(f + 2); lo = $(f + 3); hi = $(f + 4)
      if (!(n in truth)) names[++nnames] = n
      inside[n] += (lo <= t && t <= hi); d = m - t; sum[n] += d; sq[n] += d * d; truth[n] = t
    }
    ++count
  }
  END {
    printf "options: %s; %d replicates\n", opts, count
    printf "| | true | coverage of 95 %% HPD | bias of the posterior mean | MC s.e. of the bias | bias / s.e. |\n"
    printf "| --- | --- | --- | --- | --- | --- |\n"
    for (k = 1; k <= nnames; ++k) {
      n = names[k]; b = sum[n] / count; se = sqrt((sq[n] / count - b * b) / (count - 1))
      printf "| %s | %.4g | %.0f %% | %+.4f | %.4f | %+.1f |\n", n, truth[n], 100 * inside[n] / count, b, se, b / se
    }
  }' "$work/all.txt"
