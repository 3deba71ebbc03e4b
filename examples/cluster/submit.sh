#!/bin/bash
# Submits the chains as a job array and, when all have ended well, a job
# that combines them with repgibbs-summary (pooled posterior, R-hat across
# the chains) into summary.txt, summary.csv and summary.html.
# Usage: examples/cluster/submit.sh INPUT_DIR [CHAINS]
set -euo pipefail
usage="usage: $0 INPUT_DIR [CHAINS]   (INPUT_DIR holds data.txt, pedi.txt and answers.txt; CHAINS [4])"
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "$usage" >&2; exit 2; }
[ -d "$1" ] || { echo "$0: $1: no such folder"$'\n'"$usage" >&2; exit 2; }
for f in data.txt pedi.txt answers.txt; do
  [ -f "$1/$f" ] || { echo "$0: $1 has no $f"$'\n'"$usage" >&2; exit 2; }
done
chains=${2:-4}
[[ $chains =~ ^[1-9][0-9]{0,5}$ ]] || { echo "$0: CHAINS must be a whole number from 1, not '$chains'" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
export INPUT=$(realpath "$1")
export OUTPUT=${OUTPUT:-$INPUT/chains}
job=$(sbatch --parsable --array=1-"$chains" --chdir="$INPUT" "$here/chains.sbatch")
job=${job%%;*}  # "id;cluster" on a federated Slurm
# The folder travels as an argument of the combining script, never through
# a command line that a shell would read again.
combine=$(sbatch --parsable --dependency=afterok:"$job" --chdir="$INPUT" --job-name=repgibbs-combine \
  "$here/combine.sh" "$OUTPUT" "$chains")
echo "submitted job array $job ($chains chains) and job ${combine%%;*}, which combines them into $OUTPUT/summary.txt"
