#!/bin/bash
# Submits the chains as a job array and, when all have ended well, a job
# that combines them with repgibbs-summary (pooled posterior, R-hat across
# the chains) into summary.txt, summary.csv and summary.html.
# Usage: examples/cluster/submit.sh INPUT_DIR [CHAINS]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
export INPUT=$(realpath "$1")
export OUTPUT=${OUTPUT:-$INPUT/chains}
chains=${2:-4}
job=$(sbatch --parsable --array=1-"$chains" --chdir="$INPUT" "$here/chains.sbatch")
sbatch --dependency=afterok:"$job" --chdir="$INPUT" --job-name=repgibbs-combine \
  --wrap "$here/combine.sh '$OUTPUT' $chains"
echo "submitted job array $job ($chains chains) and its combination"
