#!/bin/bash
# One chain of an analysis per task of a Slurm job array: task i runs the
# recommended analysis (one chain per task) with the same inputs, answers
# and seed on stream i of the long-period generator, so the chains never
# share a random number (streams are 2^128 numbers apart).
#
#   sbatch --array=1-4 examples/cluster/chains.sbatch          # four chains
#   (or examples/cluster/submit.sh, which also combines them)
#
# Environment (all optional): INPUT, the folder with data.txt, pedi.txt and
# answers.txt [the submit folder]; OUTPUT, where chain<i>/ folders go
# [INPUT/chains]; REPGIBBS, the program [repgibbs on PATH].
#SBATCH --job-name=repgibbs-chains
#SBATCH --array=1-4
#SBATCH --cpus-per-task=1
#SBATCH --mem=2G
#SBATCH --time=08:00:00
#SBATCH --output=repgibbs-chain-%a.log
set -euo pipefail
input=$(realpath "${INPUT:-${SLURM_SUBMIT_DIR:-.}}")
output=${OUTPUT:-$input/chains}
task=${SLURM_ARRAY_TASK_ID:?run this as a Slurm array task, or set SLURM_ARRAY_TASK_ID}
dir=$output/chain$task
mkdir -p "$dir"
ln -sf "$input/data.txt" "$input/pedi.txt" "$dir/"
cd "$dir"
# A long run writes its progress to the task's log once a minute.
"${REPGIBBS:-repgibbs}" --recommended --chains 1 --stream "$task" < "$input/answers.txt" > console.txt
