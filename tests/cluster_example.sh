#!/usr/bin/env bash
# The cluster example of examples/cluster: the job-array script run as
# three array tasks, then combined. Mode "local" runs the very same script
# with the variables Slurm would set; mode "submit" runs submit.sh against a
# stand-in sbatch that runs each job at once, on a folder whose name has a
# blank and a quote. cluster_slurm.sh runs it on a real Slurm.
# Usage: cluster_example.sh local|submit REPGIBBS SUMMARY GOLDEN_DIR EXAMPLE_DIR
set -uo pipefail
mode=$1 repgibbs=$(realpath "$2") summary=$(realpath "$3") golden=$(realpath "$4") example=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

if [ "$mode" = submit ]; then
  # sbatch [options] SCRIPT [ARGS]: runs SCRIPT in --chdir, once per task of --array.
  mkdir "$work/bin"
  cat > "$work/bin/sbatch" <<'STANDIN'
#!/bin/bash
set -euo pipefail
dir=. tasks=""
while [[ $1 == --* ]]; do
  case $1 in --chdir=*) dir=${1#--chdir=} ;; --array=1-*) tasks=$(seq 1 "${1#--array=1-}") ;; esac
  shift
done
for task in ${tasks:-none}; do
  (cd "$dir" && SLURM_ARRAY_TASK_ID=$task bash "$@") >&2
done
echo 4242
STANDIN
  chmod +x "$work/bin/sbatch"
  input="$work/run o'neil 1"
  mkdir "$input"
  cp "$golden/data.txt" "$golden/pedi.txt" "$golden/answers.txt" "$input/"
  export PATH="$work/bin:$PATH" REPGIBBS=$repgibbs REPGIBBS_SUMMARY=$summary
  message=$(bash "$example/submit.sh" 2>&1) && fail "submit.sh without arguments succeeded"
  [[ $message == usage:* ]] || fail "submit.sh without arguments: $message"
  message=$(bash "$example/submit.sh" "$input" x 2>&1) && fail "submit.sh with CHAINS x succeeded"
  [[ $message == *"CHAINS must be a whole number"* ]] || fail "CHAINS x: $message"
  bash "$example/submit.sh" "$input" 2 > "$work/submitted.txt" 2>/dev/null || fail "submit.sh"
  grep -q "submitted job array 4242 (2 chains)" "$work/submitted.txt" || fail "submit.sh said: $(cat "$work/submitted.txt")"
  grep -q "Posterior summary of 2 chains" "$input/chains/summary.txt" || fail "no summary of 2 chains"
  echo "cluster example (submit): 2 chains submitted and combined in a folder named with a blank and a quote"
  exit 0
fi

mkdir "$work/input"
cp "$golden/data.txt" "$golden/pedi.txt" "$golden/answers.txt" "$work/input/"
export INPUT=$work/input OUTPUT=$work/input/chains REPGIBBS=$repgibbs REPGIBBS_SUMMARY=$summary

for task in 1 2 3; do
  SLURM_ARRAY_TASK_ID=$task bash "$example/chains.sbatch" || fail "array task $task"
done
"$example/combine.sh" "$OUTPUT" 3 || fail "combine"
grep -q "Posterior summary of 3 chains" "$OUTPUT/summary.txt" || fail "summary of 3 chains: $(head -3 "$OUTPUT/summary.txt")"
grep -q "^VA" "$OUTPUT/summary.csv" || grep -q '"VA"\|^VA,' "$OUTPUT/summary.csv" || fail "VA in summary.csv"
# Task i is stream i of the long-period generator, the same chain as a
# direct run of the recommended analysis with --chains 1 --stream i; the
# chains differ.
mkdir "$work/direct" && cp "$golden/data.txt" "$golden/pedi.txt" "$work/direct/"
(cd "$work/direct" && "$repgibbs" --recommended --chains 1 --stream 2 < "$golden/answers.txt" >/dev/null) || fail "direct run"
cmp -s "$work/direct/Results.txt" "$OUTPUT/chain2/Results.txt" || fail "task 2 is not stream 2"
cmp -s "$OUTPUT/chain1/Results.txt" "$OUTPUT/chain2/Results.txt" && fail "chains 1 and 2 are the same"
echo "cluster example ($mode): 3 chains run and combined"
