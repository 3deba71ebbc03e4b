#!/usr/bin/env bash
# Standard output that does not arrive (/dev/full, a file size limit) is a
# failure in all four programs: exit status 1 and a message on standard
# error, never status 0. repgibbs stops before it changes a file when the
# prompts are lost, and at the cycle whose console line is lost.
# Usage: lost_output.sh REPGIBBS SUMMARY PREP SIMULATE GOLDEN_DIR PREP_EXAMPLE
set -uo pipefail
repgibbs=$(realpath "$1") summary=$(realpath "$2") prep=$(realpath "$3") simulate=$(realpath "$4")
golden=$(realpath "$5") example=$(realpath "$6")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0

# lost STDOUT LIMIT MESSAGE-PART COMMAND...: runs it with standard output to
# STDOUT (a file size limit of LIMIT KiB, or none), answers on standard
# input; expects status 1 and the message.
lost() {
  local target=$1 limit=$2 part=$3
  shift 3
  (if [ "$limit" != none ]; then ulimit -f "$limit"; fi; exec "$@" < "${STDIN:-/dev/null}" > "$target" 2> err.txt)
  local got=$?
  if [ "$got" -ne 1 ] || ! grep -qF -- "$part" err.txt; then
    echo "FAILED: $* > $target (limit $limit) -> status $got, stderr:"; cat err.txt
    echo "  expected status 1 and: $part"
    failed=1
  fi
}

cp "$golden/data.txt" "$golden/pedi.txt" . && (cat "$golden/answers.txt"; echo) > answers.txt
echo "an earlier run" > Results.txt

# repgibbs: the prompts lost; nothing changes.
STDIN=answers.txt lost /dev/full none \
  'repgibbs: standard output: cannot write (No space left on device): the console lost the prompt "Enter the total number of data"; no file was changed' \
  "$repgibbs"
[ "$(cat Results.txt)" = "an earlier run" ] && [ ! -e run.json ] || { echo "FAILED: a run without a console changed files"; failed=1; }
[ "$(wc -l < err.txt)" -eq 1 ] || { echo "FAILED: the loss was told more than once"; cat err.txt; failed=1; }

# repgibbs: the console cut by a file size limit during the chain (100
# cycles, the last 10 saved: the console passes 3 KiB long before the files).
printf '79\n40\n30\n1\n3\n1\n1\n123457\n1\n1000\n900\n10\n\n' > long.txt
STDIN=long.txt lost console.txt 3 \
  "repgibbs: standard output: cannot write (File too large): the console line of cycle 58 was lost, and the run stopped there" \
  "$repgibbs"
grep -q '"status": "failed"' run.json || { echo "FAILED: run.json does not say the run failed"; failed=1; }

# repgibbs-summary: the table lost, to /dev/full and past a limit.
cp "$golden/expected/Results.txt" Results.txt
lost /dev/full none "repgibbs-summary: standard output: cannot write" "$summary" Results.txt
lost table.txt 1 "repgibbs-summary: standard output: cannot write" "$summary" Results.txt

# repgibbs-prep: its report lost.
cp -r "$example" prep
lost /dev/full none "repgibbs-prep: standard output: cannot write" "$prep" prep/model.txt

# Every program's help and version.
for program in "$repgibbs" "$summary" "$prep" "$simulate"; do
  name=$(basename "$program")
  lost /dev/full none "$name: standard output: cannot write (No space left on device)" "$program" --help
  lost /dev/full none "$name: standard output: cannot write (No space left on device)" "$program" --version
done
exit $failed
