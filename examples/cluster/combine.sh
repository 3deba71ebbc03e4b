#!/bin/bash
# Combines the chains that chains.sbatch wrote: one repgibbs-summary over
# OUTPUT/chain1 .. chainN, pooled posterior and R-hat across the chains.
# Usage: examples/cluster/combine.sh OUTPUT_DIR CHAINS
set -euo pipefail
output=$1 chains=$2
files=()
for i in $(seq 1 "$chains"); do files+=("$output/chain$i/Results.txt"); done
"${REPGIBBS_SUMMARY:-repgibbs-summary}" --csv "$output/summary.csv" --html "$output/summary.html" "${files[@]}" \
  > "$output/summary.txt"
