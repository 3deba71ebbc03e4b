#!/usr/bin/env bash
# The same posterior with both codings of the fixed effects: long chains of
# a simulated herd book (10^4 animals, 2 000 herd-year-seasons and 6
# parities, one covariate) run with --fixed-coding effect and with
# --fixed-coding reference, each as 4 chains of the long-period generator;
# repgibbs-summary pools each run's chains, and the table compares the
# posterior means of VE, VA, VPe and h2 by their Monte Carlo standard errors
# (|difference| / sqrt(mcse1^2 + mcse2^2) must stay below 3).
#
#   bench/coding_posterior.sh [BUILD_DIR] [WORK_DIR] [CHAIN,BURNIN,LAG]
#
# Default chain 20000,2000,10 (per chain). Exit status 1 when a parameter
# differs by 3 standard errors or more.
set -euo pipefail
build=$(realpath "${1:-build}")
work=${2:-/tmp/repgibbs-coding-posterior}
chain=${3:-20000,2000,10}
mkdir -p "$work"
model=$work/model
if [ ! -f "$model/data.txt" ]; then
  "$build/examples/repgibbs-simulate" --animals 10000 --generations 5 --with-records 2/3 --records 4 \
    --herd-year-seasons 2000 --parities 6 --effects= --covariates 1 --seed 1 --chain "$chain" \
    --answer-seed 12345 --out "$model" >/dev/null
fi
for coding in effect reference; do
  dir=$work/$coding
  mkdir -p "$dir"
  cp "$model/data.txt" "$model/pedi.txt" "$dir/"
  start=$SECONDS
  (cd "$dir" && "$build/repgibbs" --fixed-coding "$coding" --deviates exact --sampler joint-expanded \
    --generator xoshiro256 --chains 4 --quiet <"$model/answers.txt" >console.txt)
  echo "$coding: 4 chains of $chain in $((SECONDS - start)) s" >&2
  "$build/summary/repgibbs-summary" "$dir" --csv "$dir/summary.csv" >/dev/null
done

# parameter, mean and MCSE of each coding, and the difference in standard errors
awk -F, '
  FNR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
  { p = $col["parameter"] }
  p == "VE" || p == "VA" || p == "VPe" || p == "h2" {
    if (FILENAME ~ /effect/) { m1[p] = $col["mean"]; s1[p] = $col["mcse_mean"] }
    else { m2[p] = $col["mean"]; s2[p] = $col["mcse_mean"] }
  }
  END {
    printf "| parameter | effect coding: mean (MCSE) | reference coding: mean (MCSE) | difference / SE |\n"
    printf "|---|---|---|---|\n"
    bad = 0
    n = split("VE VA VPe h2", order, " ")
    for (k = 1; k <= n; ++k) {
      p = order[k]
      z = (m1[p] - m2[p]) / sqrt(s1[p] ^ 2 + s2[p] ^ 2)
      printf "| %s | %.4f (%.4f) | %.4f (%.4f) | %+.2f |\n", p, m1[p], s1[p], m2[p], s2[p], z
      if (z >= 3 || z <= -3) bad = 1
    }
    exit bad
  }' "$work/effect/summary.csv" "$work/reference/summary.csv"
